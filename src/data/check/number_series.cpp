/*
 * Follows numbers that journal lines take in order and reports each repeat and gap. A caller
 * passes line heads in journal order, since each number is judged against the highest its series
 * has reached so far.
 */
#include "data/check/number_series.h"

#include "data/books/journal.h"
#include "data/records/files.h"
#include "data/records/record_io.h"

namespace data {

std::optional<std::int32_t> receipt_taken(const line_head& head) {
  const auto takes = [](const kind_facts& f) { return f.receipt == receipt_use::takes; };
  std::int32_t number = 0;
  // The kinds come from their facts, not from a list here; a first field that does not parse
  // yields nothing, so the series skips that line.
  if (!some_kind_named(head.kind, takes) || !parse_field(head.first_field(), number)) return std::nullopt;
  return number;
}

std::optional<std::int32_t> close_taken(const line_head& head) {
  std::int32_t number = 0;
  if (head.kind != close_entry::kind || !parse_field(head.first_field(), number)) return std::nullopt;
  return number;
}

void series_check::next(const line_head& head, std::int64_t line, std::vector<std::string>& findings) {
  for (std::size_t i = 0; i < book_series.size(); ++i) {
    const number_series& series = book_series[i];
    const auto number = series.taken_by(head);
    if (!number) continue;
    std::int32_t& last = last_[i];
    const std::string at = std::string(journal_file) + " line " + std::to_string(line) + ": ";
    const std::string name(series.name);
    if (*number <= last) {
      findings.push_back(at + name + ' ' + std::to_string(*number) + " is given again (the " + name +
                         "s had reached " + std::to_string(last) + ")");
      // The highest number stays: after 7, a second 3 is a finding, yet 8 still follows on.
      continue;
    }
    // No overflow in last + 1: at the largest value, every number has already left through the
    // branch above.
    if (*number > last + 1) {
      const std::int32_t first_missing = last + 1;
      const std::int32_t last_missing = *number - 1;
      const std::string before =
          last == 0 ? " is the first " + name : " follows " + name + ' ' + std::to_string(last);
      findings.push_back(at + name + ' ' + std::to_string(*number) + before + ": " +
                         (first_missing == last_missing
                              ? name + ' ' + std::to_string(first_missing) + " is missing"
                              : name + "s " + std::to_string(first_missing) + " to " +
                                    std::to_string(last_missing) + " are missing"));
    }
    // Moves on even past a gap, so 4 then 7 reports 5 to 6 once and 8 reports nothing.
    last = *number;
  }
}

}  // namespace data
