#include "report/reads/command_files.h"

#include <istream>
#include <string>

#include "data/books/folder_lock.h"
#include "data/books/intent.h"
#include "data/books/journalled_change.h"
#include "data/platform/file_system.h"
#include "data/records/exit_status.h"
#include "data/records/files.h"

namespace report {

data::lock_wait_notice long_wait_line(std::ostream& err) {
  return {[&err] { err << "hotel: waiting for another terminal...\n" << std::flush; }, {}};
}

bool change_left_under_way(std::ostream& err) {
  // A folder of that name holds no change: it stops every change, and the
  // check names it.
  if (data::fs::is_folder(std::string(data::journal_intent_file)) || !data::intent_pending()) return false;
  err << "hotel: " << data::journal_intent_file << unsettled_change << '\n';
  return true;
}

bool take_snapshot(std::optional<std::string_view> data_file, bool with_journal, command_files& files,
                   std::ostream& err, std::optional<std::string_view> also) {
  static_cast<void>(data::settle_before_reading(long_wait_line(err)));
  const data::folder_lock lock(data::lock_mode::shared, long_wait_line(err));
  if (!lock.held()) {
    err << "hotel: the folder lock could not be taken (" << data::lock_file << ")\n";
    return false;
  }
  // Looked at again under the lock: a change that could not be settled, or
  // that another copy left under way since, is read neither in part nor as
  // made.
  if (change_left_under_way(err)) return false;
  if (data_file) files.file.emplace(*data_file);
  if (also) files.also.emplace(*also);
  if (with_journal) files.journal.emplace(data::journal_file, data::fs::file_changes::appended);
  return true;
}

bool cannot_open(const data::snapshot& file) noexcept {
  return file.opened() ? !file.regular() : !file.missing();
}

data::journal_pass read_entries(data::snapshot& journal, const line_choice& keep,
                                const std::function<void(const data::journal_entry&)>& on_entry) {
  data::journal_pass pass;
  if (!journal.opened()) {
    pass.ended = journal.missing() ? data::outcome::missing : data::outcome::cannot_open;
    return pass;
  }
  if (!journal.rewind()) {
    pass.ended = data::outcome::unreadable;
    return pass;
  }
  std::istream in(&journal);
  return data::read_journal(in, keep, on_entry);
}

data::journal_pass read_entries(data::snapshot& journal,
                                const std::function<void(const data::journal_entry&)>& on_entry) {
  return read_entries(journal, data::every_line{}, on_entry);
}

void read_problems::ended(std::ostream& err, std::string_view file, data::outcome ended,
                          const std::optional<data::damaged_line>& damage) {
  if (damage) {
    err << "hotel: " << file << " line " << damage->number << " cannot be read ("
        << data::describe(damage->check) << "); it is left out\n";
    status = data::exit_status::failed;
  }
  if (!data::records_known(ended)) {
    err << "hotel: " << file << " could not be read\n";
    status = data::exit_status::failed;
  }
}

void read_problems::cannot_open(std::ostream& err, const data::snapshot& file) {
  ended(err, file.name(), data::outcome::cannot_open);
}

void read_problems::passed(std::ostream& err, const data::snapshot& file, const data::pass_result& pass) {
  // snapshot_of has said a file that could not be opened: the pass that
  // follows is one of an opened file or a missing one.
  ended(err, file.name(), pass.ended, pass.damage);
}

void read_problems::journal(std::ostream& err, const data::snapshot& journal,
                            const data::journal_pass& pass) {
  // Its damaged and cut lines are skipped by design and are no problem here.
  ended(err, data::journal_file, report::cannot_open(journal) ? data::outcome::cannot_open : pass.ended);
}

int change_status(std::ostream& err, std::string_view file, data::outcome ended) {
  if (ended == data::outcome::done) return data::exit_status::done;
  if (ended == data::outcome::unconfirmed) {
    err << "hotel: " << file
        << " holds the change, but the disk did not confirm it is stored; do not make it again:"
           " see to the disk, then run hotel check\n";
    return data::exit_status::unconfirmed;
  }
  err << "hotel: " << file << " could not be written; nothing was changed\n";
  return data::exit_status::failed;
}

bool snapshot_of(std::string_view name, bool with_journal, command_files& files, read_problems& problems,
                 std::ostream& err) {
  if (!take_snapshot(name, with_journal, files, err)) {
    problems.status = data::exit_status::failed;
    return false;
  }
  if (cannot_open(*files.file)) {
    problems.cannot_open(err, *files.file);
    return false;
  }
  return true;
}

}  // namespace report
