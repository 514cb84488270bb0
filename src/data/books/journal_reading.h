#pragma once

// The passes over journal.txt: a line's head found without reading its
// fields, the lines of a journal read in large blocks, each whole entry
// handed to a reader that chose it by its head, and the last receipt number
// found from the journal's end.

#include <cstdint>
#include <fstream>
#include <functional>
#include <istream>
#include <optional>
#include <string_view>
#include <type_traits>
#include <utility>

#include "data/books/journal.h"
#include "data/records/outcome.h"
#include "data/rules/calendar.h"

namespace data {

/// The first items of a line, found without reading any of them: a reader
/// looks at a line's time, kind and first fields and reads the line in full
/// (parse_entry) only when it wants it.
struct line_head {
  std::string_view time;
  std::string_view user;
  std::string_view terminal;
  std::string_view kind;
  std::string_view fields;  ///< the rest of the line: the kind's fields

  /// The local date, YYYY-MM-DD, as the time starts with it.
  [[nodiscard]] std::string_view date() const noexcept { return time.substr(0, day_text_length); }
  /// The kind's first field, empty when there is none.
  [[nodiscard]] std::string_view first_field() const noexcept;
};

/// Finds the head of `line`; false when the line has not the four items
/// before the fields, which no whole entry lacks.
[[nodiscard]] bool read_head(std::string_view line, line_head& head) noexcept;

/// How a pass over journal.txt ended.
struct journal_pass {
  /// done when every line was read, none damaged; damaged when a line that
  /// did not read whole was skipped; missing when the journal does not exist
  /// (no change was journalled yet); cannot_open when it may be there but
  /// could not be opened; unreadable when reading failed midway, so that
  /// later lines are unknown.
  outcome ended = outcome::cannot_open;
  std::int64_t entries = 0;
  std::int64_t unknown = 0;  ///< whole lines of a kind this code does not know
  std::int64_t damaged = 0;  ///< lines that did not read whole
  std::int64_t passed_over =
      0;  ///< lines the reader did not want, by their head: not read, not counted above
};

/// A reader's choice of lines by their head: every line, unless it says otherwise.
struct every_line {
  constexpr bool operator()(const line_head& /*head*/) const noexcept { return true; }
};

namespace detail {
/// Reads the lines of `in` from where it stands to its end, calling
/// on_line(line, whole) for each; `whole` is false for a last line without
/// its line feed. Empty lines are skipped. Stops when on_line returns false.
/// Reads `in`'s buffer in large blocks: `in` is left at its end, with its
/// bad bit set when reading failed.
journal_pass for_each_line(std::istream& in, const std::function<bool(std::string_view, bool)>& on_line);
/// Opens `name` on `in` for a pass: false, with `pass` ended missing or
/// cannot_open, when it could not be opened.
[[nodiscard]] bool open_journal(std::ifstream& in, std::string_view name, journal_pass& pass);
}  // namespace detail

/// Reads the journal lines of `in` from where it stands to its end and hands
/// each whole entry to on_entry(const journal_entry&) in journal order: a
/// journal opened earlier, read through a stream that ends where the reader
/// wants it to (a snapshot's length). Lines of an unknown kind and damaged
/// lines are counted and skipped. A callback that returns bool
/// stops the pass by returning false.
///
/// keep(const line_head&) chooses the lines to read by their head: a line it
/// does not want is passed over unread, at the cost of finding its end. It
/// sees only whole lines that have a head; the others are damaged.
template <typename Keep, typename F>
journal_pass read_journal(std::istream& in, Keep&& keep, F&& on_entry) {
  journal_entry entry;
  line_head head;
  std::int64_t unknown = 0;
  std::int64_t damaged = 0;
  std::int64_t entries = 0;
  std::int64_t passed_over = 0;
  // A last line without its break is read as any other: a cut line is
  // settled away before anything reads the journal, and the append ends it
  // before its own line.
  journal_pass pass = detail::for_each_line(in, [&](std::string_view line, bool /*whole*/) {
    if (!read_head(line, head)) {
      ++damaged;
      return true;
    }
    if (!keep(std::as_const(head))) {
      ++passed_over;
      return true;
    }
    const outcome read = parse_entry(line, entry);
    if (read == outcome::unknown_kind) ++unknown;
    if (read == outcome::damaged) ++damaged;
    if (read != outcome::done) return true;
    ++entries;
    if constexpr (std::is_same_v<std::invoke_result_t<F&, const journal_entry&>, bool>) {
      return static_cast<bool>(on_entry(std::as_const(entry)));
    } else {
      on_entry(std::as_const(entry));
      return true;
    }
  });
  pass.entries = entries;
  pass.unknown = unknown;
  pass.damaged = damaged;
  pass.passed_over = passed_over;
  if (pass.ended == outcome::done && damaged != 0) pass.ended = outcome::damaged;
  return pass;
}

/// As above, every line read.
template <typename F>
journal_pass read_journal(std::istream& in, F&& on_entry) {
  return read_journal(in, every_line{}, std::forward<F>(on_entry));
}

/// As read_journal above, over journal.txt (or `name`) from its start.
template <typename F>
journal_pass read_journal(std::string_view name, F&& on_entry) {
  std::ifstream in;
  journal_pass pass;
  if (!detail::open_journal(in, name, pass)) return pass;
  return read_journal(in, std::forward<F>(on_entry));
}

/// The highest receipt number the journal `name` has taken (the number of its
/// last checkout, void or refund line), 0 when it has taken none or does not
/// exist; nothing when it could not be read. It reads the journal backwards
/// from its end and stops at the first such line, so a checkout costs the
/// lines since the last one, not the whole journal. A line that does not read
/// whole counts by its head (receipt_in_head): its number stays taken, so
/// that no receipt number is given twice. A last line without its break
/// counts only when it reads whole: one that does not is a crash's cut line,
/// which the next change cuts away before its own.
[[nodiscard]] std::optional<std::int32_t> last_receipt(std::string_view name);

/// The receipt number that `line` takes or names, read from its head alone:
/// its first field, when its kind names a receipt and that field reads as a
/// number; nothing otherwise.
[[nodiscard]] std::optional<std::int32_t> receipt_in_head(std::string_view line);

}  // namespace data
