/*
 * Takes what a report reads under the shared folder lock and keeps count of what went wrong.
 * snapshot_of is the usual way in: it calls take_snapshot, then refuses a data file that is there
 * but cannot be read. A missing file is no problem and holds no records. The lock is held only
 * inside take_snapshot; records and journal entries are walked after it.
 */
#include "report/snapshot.h"

#include <istream>

#include "data/exit_status.h"
#include "data/files.h"
#include "data/folder_lock.h"

namespace report {

namespace {}  // namespace

// The function returned keeps a reference to `err`, so the stream must outlive it. The flush shows
// the line while the wait is still going on.
std::function<void()> waiting_notice(std::ostream& err) {
  return [&err] { err << "hotel: waiting for another terminal...\n" << std::flush; };
}

bool take_snapshot(std::optional<std::string_view> data_file, bool with_journal, command_files& files,
                   std::ostream& err) {
  // Lives to the end of the function, so the data file and the journal are both taken under one
  // lock.
  const data::folder_lock lock(data::lock_mode::shared, waiting_notice(err));
  if (!lock.held()) {
    err << "hotel: the folder lock could not be taken (" << data::lock_file << ")\n";
    return false;
  }
  if (data_file) files.file.emplace(*data_file);
  if (with_journal) files.journal.emplace(data::journal_file, data::fs::file_changes::appended);
  return true;
}

bool unreadable(const data::snapshot& file) noexcept {
  return file.opened() ? !file.regular() : !file.missing();
}

data::journal_pass read_entries(data::snapshot& journal, const line_choice& keep,
                                const std::function<void(const data::journal_entry&)>& on_entry) {
  data::journal_pass pass;
  if (!journal.opened()) {
    pass.ended = journal.missing() ? data::outcome::missing : data::outcome::cannot_open;
    return pass;
  }
  // Each call starts from the beginning, so the journal can be read more than once.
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

void read_problems::unreadable(std::ostream& err, const data::snapshot& file) {
  err << "hotel: " << file.name() << " could not be read\n";
  status = data::exit_status::failed;
}

void read_problems::passed(std::ostream& err, const data::snapshot& file, const data::pass_result& pass) {
  if (pass.damage) {
    err << "hotel: " << file.name() << " line " << pass.damage->number << " cannot be read ("
        << data::describe(pass.damage->check) << "); it is left out\n";
    status = data::exit_status::failed;
  }
  if (pass.ended == data::outcome::unreadable) unreadable(err, file);
}

void read_problems::journal(std::ostream& err, const data::snapshot& journal,
                            const data::journal_pass& pass) {
  // The qualified name is needed, because the member unreadable hides the free function. A missing
  // journal passes without a message.
  if (!report::unreadable(journal) && pass.ended != data::outcome::unreadable) return;
  err << "hotel: " << data::journal_file << " could not be read\n";
  status = data::exit_status::failed;
}

// After true, files.file holds a value and callers may dereference it, even for a missing file.
bool snapshot_of(std::string_view name, bool with_journal, command_files& files, read_problems& problems,
                 std::ostream& err) {
  // take_snapshot has already written its message, so only the status is set.
  if (!take_snapshot(name, with_journal, files, err)) {
    problems.status = data::exit_status::failed;
    return false;
  }
  if (unreadable(*files.file)) {
    problems.unreadable(err, *files.file);
    return false;
  }
  return true;
}

}  // namespace report
