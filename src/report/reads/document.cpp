/*
 * Turns rows of typed values into aligned text, CSV or JSON and sends them to a stream as they
 * arrive. begin_section remembers the columns, and row pairs each cell with the column at its
 * position and converts it through text_of, csv_of or json_of. Brackets, commas and blank lines
 * depend on sections_ and first_row_, so a section must be begun before its rows and finish must
 * come last. CSV and JSON take their reals from the same rounding step, which keeps the two forms
 * in agreement.
 */
#include "report/reads/document.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstddef>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <system_error>

#include "console/shown_word.h"
#include "console/utf8.h"
#include "data/records/record_io.h"

namespace report {

namespace {

constexpr std::string_view crlf = "\r\n";
constexpr std::string_view unknown_text = "-";
constexpr char separator = ' ';
constexpr char rule_char = '-';
constexpr std::string_view below_indent = "     ";
constexpr std::string_view below_gap = "  ";
constexpr char cut_marker = '~';

/// A real that neither to_chars form can hold here is not a number of the
/// files (they hold finite reals of at most a few hundred digits).
constexpr std::size_t real_room = 400;

// Without decimals, to_chars picks the shortest digits that read back as the same double. The sign
// is dropped when nothing but zeros is left: -0.004 with two decimals becomes "-0.00" and then
// "0.00", while "-0.01" holds a 1 and keeps its sign.
std::string to_fixed(double v, std::optional<int> decimals) {
  constexpr auto format = std::chars_format::fixed;
  std::array<char, real_room> text{};
  const auto result = decimals ? std::to_chars(text.begin(), text.end(), v, format, *decimals)
                               : std::to_chars(text.begin(), text.end(), v, format);
  if (result.ec != std::errc{}) return "nan";
  std::string out(text.begin(), result.ptr);
  // -0.00 says nothing that 0.00 does not.
  if (out.find_first_not_of("-0.") == std::string::npos && out.starts_with('-')) out.erase(0, 1);
  return out;
}

/// Pads `text` to `width` columns. A word wider than a column of fixed width
/// is cut; a number is never cut, so it runs on.
void pad(std::string& line, std::string_view text, int width, bool right, bool cut = false) {
  // Widths are counted in terminal columns, not bytes, so accented and wide letters stay aligned.
  // With width 10 and cut set, "Konstantinos" becomes "Konstanti~". A width of 0 turns cutting
  // off.
  const auto room = static_cast<std::size_t>(width);
  std::size_t used = columns_of(text);
  // A cut word may be a column short of its room, where a wide letter would
  // have taken the marker's column: it is padded as any other.
  std::string shortened;
  if (cut && room > 0 && used > room) {
    shortened = cut_to(text, room);
    text = shortened;
    used = columns_of(text);
  }
  const std::size_t fill = used < room ? room - used : 0;
  if (right) line.append(fill, ' ');
  line += text;
  if (!right) line.append(fill, ' ');
}

/// The number a report gives for a real of the column's kind.
double reported(double v, kind type) {
  // Money is rounded to the cent. Another real is written in the digits the records use and read
  // back, so that a report gives the value a file would hold; if that text does not parse, v
  // itself is given.
  if (type == kind::amount) return data::to_cent(v);
  double stored = v;
  const std::string text = data::format_real(v);
  return data::parse_field(text, stored) ? stored : v;
}

std::string real_text(double v, kind type) { return type == kind::amount ? money_text(v) : quantity_text(v); }

// A false value gives an empty cell and a missing one a dash, so the two stay apart in the table.
// Words pass through shown_word here, before pad measures them, because the width must be that of
// the text really printed.
std::string text_of(const row_value& c, kind type) {
  if (const auto* word = std::get_if<std::string>(&c)) return console::shown_word(*word);
  if (const auto* count = std::get_if<std::int64_t>(&c)) return std::to_string(*count);
  if (const auto* real = std::get_if<double>(&c)) return real_text(*real, type);
  if (const auto* yes = std::get_if<bool>(&c)) return *yes ? "yes" : "";
  return std::string(unknown_text);
}

// A missing value and an empty word both become an empty field. Numbers skip csv_field, so a
// negative amount keeps its plain minus sign and gets no apostrophe.
std::string csv_of(const row_value& c, kind type) {
  if (const auto* word = std::get_if<std::string>(&c)) return csv_field(*word);
  if (const auto* count = std::get_if<std::int64_t>(&c)) return std::to_string(*count);
  if (const auto* real = std::get_if<double>(&c)) return fixed_real(reported(*real, type));
  if (const auto* yes = std::get_if<bool>(&c)) return *yes ? "true" : "false";
  return {};
}

// A missing value becomes null, so the key is present in each object. Words must go through
// json_text first, because dump throws on a string that is not valid UTF-8.
nlohmann::ordered_json json_of(const row_value& c, kind type) {
  if (const auto* word = std::get_if<std::string>(&c)) return json_text(*word);
  if (const auto* count = std::get_if<std::int64_t>(&c)) return *count;
  if (const auto* real = std::get_if<double>(&c)) return reported(*real, type);
  if (const auto* yes = std::get_if<bool>(&c)) return *yes;
  return nullptr;
}

/// Adds one "heading value" item to the indented lines below a row, starting
/// a new line where the item would pass the last column; `used` holds the
/// columns of the last of those lines.
void add_below(std::string& below, std::size_t& used, std::string_view heading, std::string_view value) {
  // The room is 75 columns, 80 less the indent of 5. An item of 26 columns brings used to 31; a
  // second ends at 31 + 2 + 26 = 59 on the same line; a third would end at 87 and starts a new
  // one.
  const std::size_t room = text_columns - below_indent.size();
  const std::size_t item_columns = columns_of(heading) + 1 + columns_of(value);
  if (!below.empty() && used + below_gap.size() + item_columns <= text_columns) {
    below += below_gap;
    used += below_gap.size();
  } else {
    if (!below.empty()) below += '\n';
    below += below_indent;
    used = below_indent.size();
  }
  if (item_columns <= room) {
    below.append(heading).append(1, ' ').append(value);
    used += item_columns;
  } else {
    // Heading and value are cut as one string, so a long value loses its end and the heading stays
    // readable.
    const std::string cut = cut_to(std::string(heading) + ' ' + std::string(value), room);
    below += cut;
    used += columns_of(cut);
  }
}

// A line of nothing but spaces becomes empty: find_last_not_of then gives npos, and the erase
// starts at 0.
void trim_right(std::string& line) {
  const auto end = line.find_last_not_of(' ');
  line.erase(end == std::string::npos ? 0 : end + 1);
}

}  // namespace

std::string shown_text(std::string_view text) { return console::shown_word(text); }

std::string json_text(std::string_view text) {
  constexpr unsigned char first_non_ascii = 0x80;
  std::string out;
  out.reserve(text.size());
  for (std::size_t at = 0; at < text.size();) {
    const auto byte = static_cast<unsigned char>(text[at]);
    // A length of 0 marks a byte that starts no valid character. ASCII is settled without the
    // call, and whole characters are copied unchanged.
    const std::size_t length = byte < first_non_ascii ? 1 : console::utf8_length(text, at);
    if (length != 0) {
      out.append(text.substr(at, length));
      at += length;
      continue;
    }
    // The character of the byte's own number, U+0080 to U+00FF, in UTF-8.
    constexpr unsigned lead = 0xC0;
    constexpr unsigned continuation = 0x80;
    constexpr unsigned low_six_bits = 0x3F;
    constexpr unsigned shift = 6;
    // Splits the byte over two. For 0xFC, the top two bits give 0xC0 | 3 = 0xC3 and the low six
    // give 0x80 | 0x3C = 0xBC, which is ü in UTF-8.
    out += static_cast<char>(lead | (byte >> shift));
    out += static_cast<char>(continuation | (byte & low_six_bits));
    ++at;
  }
  return out;
}

std::string letter(char code) { return {code}; }

std::string fixed_real(double v) { return to_fixed(v, std::nullopt); }

std::string fixed_real(double v, int decimals) { return to_fixed(v, decimals); }

// Moves by whole characters, so the loop ends only if character_at reports at least one byte each
// time.
std::size_t columns_of(std::string_view text) {
  std::size_t columns = 0;
  for (std::size_t at = 0; at < text.size();) {
    const console::character_width c = console::character_at(text, at);
    at += c.bytes;
    columns += c.columns;
  }
  return columns;
}

std::string cut_to(std::string_view text, std::size_t columns) {
  if (columns_of(text) <= columns) return std::string(text);
  if (columns == 0) return {};
  // The characters that fit with the marker after them; a wide one that
  // would take the marker's column is left out whole.
  std::size_t at = 0;
  // The + 1 keeps a column for the marker. Three wide letters cut to 5 columns keep two, 4 + 1 =
  // 5; cut to 4 they keep one, since a second would need 5, and the result is 3 columns wide.
  for (std::size_t kept = 0; at < text.size();) {
    const console::character_width c = console::character_at(text, at);
    if (kept + c.columns + 1 > columns) break;
    kept += c.columns;
    at += c.bytes;
  }
  return std::string(text.substr(0, at)) + cut_marker;
}

std::string quantity_text(double v) { return fixed_real(reported(v, kind::quantity)); }

std::string money_text(double v) { return data::cents_text(v); }

// The apostrophe is added before the test for quoting, so it ends up inside the quotes: =A1,"x"
// becomes "'=A1,""x""".
std::string csv_field(std::string_view text) {
  std::string field;
  if (!text.empty() && std::string_view("=+-@\t").find(text.front()) != std::string_view::npos) field += '\'';
  field += text;
  if (field.find_first_of(",\"\r\n") == std::string::npos) return field;
  std::string quoted = "\"";
  for (const char c : field) {
    if (c == '"') quoted += '"';
    quoted += c;
  }
  quoted += '"';
  return quoted;
}

// The JSON object is opened here, before any section, so even a document without sections needs
// finish to be valid.
document::document(std::ostream& out, form how) : out_(out), how_(how) {
  if (how_ == form::json) out_ << '{';
}

// Only a view of columns is kept, so the array behind it must live until the section's last row;
// the reports use constants for this. A section needs no closing call: the next one, or finish,
// closes it.
void document::begin_section(std::string_view key, std::string_view title,
                             std::span<const section_column> columns) {
  const bool first = sections_++ == 0;
  columns_ = columns;
  first_row_ = true;
  switch (how_) {
    case form::text: {
      if (!first) out_ << '\n';
      out_ << title << "\n\n";
      std::string line;
      for (const section_column& c : columns_) {
        if (c.below) continue;
        if (!line.empty()) line += separator;
        // Headings are aligned as their values will be, numbers to the right. They are not cut, so
        // one longer than its width would push the columns after it out of line.
        pad(line, c.heading, c.width, c.type != kind::word);
      }
      trim_right(line);
      out_ << line << '\n' << std::string(line.size(), rule_char) << '\n';
      break;
    }
    case form::csv: {
      if (!first) out_ << crlf;
      std::string line;
      for (const section_column& c : columns_) {
        if (!line.empty()) line += ',';
        line += csv_field(c.key);
      }
      out_ << line << crlf;
      break;
    }
    case form::json:
      // From the second section on, "]," first closes the array of the section before. The key
      // goes through dump to be quoted and escaped.
      out_ << (first ? "" : "],") << nlohmann::json(std::string(key)).dump() << ":[";
      break;
  }
}

void document::row(std::span<const row_value> cells) {
  std::string line;
  line.reserve(text_columns + 1);
  switch (how_) {
    case form::text: {
      std::string below;
      below.reserve(text_columns + 1);
      std::size_t below_used = 0;
      bool first = true;
      // Stops at the shorter of the two lists: cells beyond the columns are ignored, and columns
      // without a cell are left out of the row.
      for (std::size_t at = 0; at < columns_.size() && at < cells.size(); ++at) {
        const section_column& c = columns_[at];
        if (c.below) {
          // Without only_when_set, a missing value below the row is still shown, as its heading
          // and a dash.
          if (c.only_when_set && std::holds_alternative<std::monostate>(cells[at])) continue;
          add_below(below, below_used, c.heading, text_of(cells[at], c.type));
          continue;
        }
        if (!first) line += separator;
        first = false;
        // Only words may be cut, as a number that lost digits would read as another number.
        pad(line, text_of(cells[at], c.type), c.width, c.type != kind::word, c.type == kind::word);
      }
      trim_right(line);
      out_ << line << '\n';
      if (!below.empty()) out_ << below << '\n';
      break;
    }
    case form::csv:
      for (std::size_t at = 0; at < columns_.size() && at < cells.size(); ++at) {
        if (at != 0) line += ',';
        line += csv_of(cells[at], columns_[at].type);
      }
      out_ << line << crlf;
      break;
    case form::json: {
      // The ordered type keeps the keys in the order of the columns, where the plain json type
      // would sort them by name.
      nlohmann::ordered_json object = nlohmann::ordered_json::object();
      for (std::size_t at = 0; at < columns_.size() && at < cells.size(); ++at) {
        object[std::string(columns_[at].key)] = json_of(cells[at], columns_[at].type);
      }
      out_ << (first_row_ ? "" : ",") << object.dump();
      break;
    }
  }
  first_row_ = false;
}

void document::note(std::string_view text) {
  if (how_ == form::text) out_ << text << '\n';
}

void document::finish() {
  // With no section begun there is no array to close, and the output is {}; otherwise the last
  // section's array is closed first.
  if (how_ == form::json) out_ << (sections_ == 0 ? "}" : "]}") << '\n';
  out_.flush();
}

}  // namespace report
