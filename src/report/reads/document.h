#pragma once

#include <cstddef>
#include <cstdint>
#include <ostream>
#include <span>
#include <string>
#include <string_view>
#include <variant>

// The output of every command that writes a report: one document of named
// sections, each a table of rows under fixed columns, written as it comes in
// one of three forms, so that a report of a million rows never holds them.

namespace report {

/// How a report is written: aligned text for 80 columns, RFC 4180 CSV with a
/// header row per section, or one JSON object with an array per section.
enum class form { text, csv, json };

/// What a column holds: a word, a whole number, an amount of money (rounded
/// to the cent in every form: two decimals in text, the shortest fixed form
/// in CSV, a number in JSON), or a real that is not money, such as hours (its
/// stored digits, in fixed notation).
enum class kind { word, count, amount, quantity };

/// The widest line of the text form, in terminal columns.
inline constexpr std::size_t text_columns = 80;

/// How many terminal columns `text` takes: two per character that terminals
/// draw wide (漢字), one per other UTF-8 character, and one per byte that is
/// not part of one.
[[nodiscard]] std::size_t columns_of(std::string_view text);

/// `text` cut to at most `columns` terminal columns, its last column the
/// marker '~' when anything was cut (a column short when a wide character
/// would have taken the marker's).
[[nodiscard]] std::string cut_to(std::string_view text, std::size_t columns);

/// A real that is not money, as reports show it: its stored digits (no
/// binary noise) in fixed notation.
[[nodiscard]] std::string quantity_text(double v);

/// An amount of money as reports show it: rounded to the cent, two decimals.
[[nodiscard]] std::string money_text(double v);

/// A column of a section: its key, its heading, what it holds and how the
/// text form lays it out.
struct section_column {
  std::string_view key;  ///< CSV header and JSON key, snake_case
  std::string_view heading;
  kind type;
  int width;  ///< in the text form; a longer word is cut with a marker, a number runs on
  /// In the text form, on an indented line below the row's, as "heading
  /// value", for what does not fit 80 columns; the other forms do not differ.
  bool below = false;
  /// Below, and only in a row that has a value for it.
  bool only_when_set = false;
};

/// One value of a row: nothing (a value the report does not know), a word, a
/// whole number, a real, or yes or no (text: "yes" and "", CSV: "true" and
/// "false", JSON: true and false).
using row_value = std::variant<std::monostate, std::string, std::int64_t, double, bool>;

/// The fixed form of a real, never with an exponent: the shortest that reads
/// back as the same number (CSV), or with `decimals` decimals.
std::string fixed_real(double v);
std::string fixed_real(double v, int decimals);

/// A word as a terminal may show it: control characters and the like given as
/// '?', so that a stored word cannot drive the terminal.
std::string shown_text(std::string_view text);

/// A word as the JSON form carries it: always UTF-8. A byte that is not part
/// of a UTF-8 character (a Latin-1 letter of an older file, 0xFC for ü) is
/// carried as the character of the same number (U+00FC), so that the JSON
/// stays valid and the byte can be told from the text.
std::string json_text(std::string_view text);

/// A one-letter code of a record (a room type, a job) as a word of its own.
std::string letter(char code);

/// A field made harmless for spreadsheets (one that begins with =, +, -, @ or
/// a tab gets a leading apostrophe) and quoted as RFC 4180 asks where needed.
std::string csv_field(std::string_view text);

/// Writes one report to `out`. Sections come one after another; the rows of
/// a section follow its begin_section. The text form gives each section its
/// title, heading row and rule; CSV each its header row, a blank line between
/// sections; JSON `{"key": [{...}, ...], ...}` with numbers as numbers.
class document {
 public:
  document(std::ostream& out, form how);
  ~document() = default;
  document(const document&) = delete;
  document& operator=(const document&) = delete;

  void begin_section(std::string_view key, std::string_view title, std::span<const section_column> columns);
  /// One row: a value per column, in the columns' order.
  void row(std::span<const row_value> cells);
  /// A line of text under the section in the text form (a sum, a note); the
  /// other forms carry the same fact as a section or field of their own.
  void note(std::string_view text);
  /// Ends the document (closes the JSON object) and flushes.
  void finish();

 private:
  std::ostream& out_;
  form how_;
  std::span<const section_column> columns_;
  int sections_ = 0;
  bool first_row_ = true;
};

}  // namespace report
