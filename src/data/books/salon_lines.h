#pragma once

#include <algorithm>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "data/books/journal.h"
#include "data/records/record_io.h"

namespace data {

/// The journal's salon lines that still stand for a record of party.txt, in
/// journal order: a salon booking adds its line, a cancel of the salon takes
/// away the first line that holds its record, as it takes the record from the
/// file. So the lines are the file's last records, as salon_line_of expects.
class salon_lines {
 public:
  /// A salon line's record as party.txt holds it, and the line's time.
  using line = std::pair<std::string, std::string>;

  void add(const journal_entry& e) {
    if (const auto* s = std::get_if<salon_entry>(&e.body)) {
      lines_.emplace_back(format_record(s->party), e.time);
    } else if (const auto* c = std::get_if<cancel_salon_entry>(&e.body)) {
      const std::string record = format_record(c->party);
      const auto found =
          std::find_if(lines_.begin(), lines_.end(), [&record](const line& l) { return l.first == record; });
      if (found != lines_.end()) lines_.erase(found);
    }
  }

  [[nodiscard]] const std::vector<line>& lines() const noexcept { return lines_; }
  void clear() noexcept { lines_.clear(); }

 private:
  std::vector<line> lines_;
};

}  // namespace data
