#include "report/changes/reseal.h"

#include <optional>
#include <string_view>
#include <vector>

#include "data/books/journal.h"
#include "data/books/journalled_change.h"
#include "data/check/check.h"
#include "data/records/exit_status.h"
#include "data/records/files.h"
#include "report/reads/command_files.h"

namespace report {

namespace {

/// What the write step came to.
struct resealed {
  /// lock_failed when the step could not begin; unreadable when the journal
  /// could not be read through; else how the last commit ended.
  data::outcome ended = data::outcome::lock_failed;
  std::vector<data::chain_break> sealed;  ///< those whose line was written
  std::size_t found = 0;                  ///< the breaks found
};

std::string sealed_line(const data::chain_break& b) {
  return std::string(data::journal_file) + " line " + std::to_string(b.line) +
         ": the break of its chain is resealed (expected " + b.expected + ", found " + b.found + ").";
}

}  // namespace

int reseal(const std::string& reason, std::ostream& out, std::ostream& err) {
  // The journal is read whole under the lock: a reseal is the owner's
  // rare step after a hand edit, not a clerk's.
  const resealed step = data::write_step(long_wait_line(err), resealed{}, [&reason] {
    resealed made;
    auto breaks = data::chain_breaks();
    if (!breaks) {
      made.ended = data::outcome::unreadable;
      return made;
    }
    made.found = breaks->size();
    made.ended = data::outcome::done;
    for (data::chain_break& b : *breaks) {
      const auto line = static_cast<std::int32_t>(b.line);
      made.ended = data::commit(data::reseal_entry{line, b.found, b.expected, {reason}});
      // Whatever else it ends in leaves the step unsettled: it commits no more.
      if (made.ended != data::outcome::done && made.ended != data::outcome::unconfirmed) break;
      made.sealed.push_back(std::move(b));
      if (made.ended != data::outcome::done) break;
    }
    return made;
  });
  if (step.ended == data::outcome::lock_failed) {
    err << "hotel: the data files could not be locked or settled; nothing was changed\n";
    return data::exit_status::failed;
  }
  if (step.ended == data::outcome::unreadable) {
    err << "hotel: " << data::journal_file << " could not be read; nothing was changed\n";
    return data::exit_status::failed;
  }
  if (step.found == 0) {
    out << data::journal_file << "'s chain has no break: nothing to reseal.\n";
    out.flush();
    return data::exit_status::done;
  }
  for (const data::chain_break& b : step.sealed) out << sealed_line(b) << '\n';
  out.flush();
  if (step.ended == data::outcome::write_failed && !step.sealed.empty()) {
    err << "hotel: " << data::journal_file << " could not be written; the breaks above are resealed, "
        << step.found - step.sealed.size() << " more are not\n";
    return data::exit_status::failed;
  }
  return change_status(err, data::journal_file, step.ended);
}

}  // namespace report
