#include "report/changes/change_step.h"

#include <algorithm>
#include <fstream>
#include <string_view>
#include <utility>

#include "data/books/journalled_change.h"
#include "data/records/exit_status.h"
#include "data/records/file_procedures.h"
#include "data/records/files.h"
#include "data/records/snapshot.h"

namespace report {

namespace {

/// The bytes at the end of what was read ahead that are read again.
constexpr std::streamoff kept_bytes = 64;

/// A pass's end, of two over parts of one journal: the worse of the two.
data::journal_pass worse(data::journal_pass a, const data::journal_pass& b) {
  if (a.ended == data::outcome::done) a.ended = b.ended;
  return a;
}

/// One pass over two parts of one journal: the worse end, and the lines of both.
data::journal_pass both(const data::journal_pass& rest, const data::journal_pass& ahead) {
  data::journal_pass sum = worse(rest, ahead);
  sum.entries += ahead.entries;
  sum.unknown += ahead.unknown;
  sum.damaged += ahead.damaged;
  sum.passed_over += ahead.passed_over;
  return sum;
}

/// A long wait told once, whichever of a change's two steps waits.
class told_once {
 public:
  explicit told_once(std::ostream& err) : line_(long_wait_line(err)) {}
  [[nodiscard]] data::lock_wait_notice notice() {
    return {[this] {
              if (!told_) line_.show();
              told_ = true;
            },
            {}};
  }

 private:
  data::lock_wait_notice line_;
  bool told_ = false;
};

/// What a change's write step came to: its decision, and how the commit
/// of its entry ended (lock_failed when the step could not begin: the lock
/// not had, or a change a crash left not settled).
struct step_end {
  decision made;
  data::outcome committed = data::outcome::lock_failed;
};

}  // namespace

decision refuse(std::string why) { return {std::nullopt, std::move(why), {}}; }

journal_reader::journal_reader(entry_reader on_entry, std::function<void()> start_over)
    : journal_reader(
          std::vector<pass>{{[](const data::line_head& /*head*/) { return true; }, std::move(on_entry)}},
          std::move(start_over)) {}

journal_reader::journal_reader(std::vector<pass> passes, std::function<void()> start_over)
    : passes_(std::move(passes)), start_over_(std::move(start_over)) {}

void journal_reader::read_ahead(const data::lock_wait_notice& notice) {
  std::optional<data::snapshot> journal;
  {
    const data::folder_lock lock(data::lock_mode::shared, notice);
    if (!lock.held()) return;
    journal.emplace(data::journal_file, data::fs::file_changes::appended);
    if (!journal->opened() || !journal->regular() || !note_end()) return;
  }
  ahead_ = {};
  ahead_.ended = data::outcome::done;
  for (const pass& p : passes_) ahead_ = worse(read_entries(*journal, p.keep, p.on_entry), ahead_);
  read_ahead_ = data::records_known(ahead_.ended) && data::file_opened(ahead_.ended);
  if (!read_ahead_) start_over_();
}

data::journal_pass journal_reader::read_from(std::ifstream& in, std::streamoff from) {
  data::journal_pass all;
  all.ended = data::outcome::done;
  for (const pass& p : passes_) {
    in.clear();
    if (!in.seekg(from)) {
      all.ended = data::outcome::unreadable;
      return all;
    }
    all = worse(data::read_journal(in, p.keep, p.on_entry), all);
  }
  return all;
}

data::journal_pass journal_reader::read_rest() {
  if (read_ahead_) {
    std::ifstream in;
    data::journal_pass tail;
    if (data::detail::open_journal(in, data::journal_file, tail) && same_start(in) && in.seekg(size_)) {
      return both(read_from(in, size_), ahead_);
    }
    start_over_();
  }
  return read_whole_unread();
}

data::journal_pass journal_reader::read_whole() {
  start_over_();
  return read_whole_unread();
}

data::journal_pass journal_reader::read_whole_unread() {
  read_ahead_ = false;
  std::ifstream in;
  data::journal_pass whole;
  if (!data::detail::open_journal(in, data::journal_file, whole)) return whole;
  return read_from(in, 0);
}

bool journal_reader::note_end() {
  std::ifstream in(std::string(data::journal_file), std::ios::in | std::ios::binary);
  if (!in.is_open() || !in.seekg(0, std::ios::end)) return false;
  size_ = in.tellg();
  const std::streamoff kept = std::min(size_, kept_bytes);
  last_bytes_.resize(static_cast<std::size_t>(kept));
  if (size_ <= 0 || !in.seekg(size_ - kept) || !in.read(last_bytes_.data(), kept)) return false;
  return last_bytes_.back() == '\n';
}

bool journal_reader::same_start(std::ifstream& in) const {
  const auto kept = static_cast<std::streamoff>(last_bytes_.size());
  if (!in.seekg(0, std::ios::end) || in.tellg() < size_ || !in.seekg(size_ - kept)) return false;
  std::string now(last_bytes_.size(), '\0');
  return in.read(now.data(), kept) && now == last_bytes_;
}

int correct(const std::function<decision(std::ifstream&)>& decide, std::ostream& out, std::ostream& err,
            journal_reader* journal) {
  told_once wait(err);
  if (journal != nullptr) journal->read_ahead(wait.notice());
  const step_end ended = data::write_step(wait.notice(), step_end{}, [&decide] {
    std::ifstream in;
    step_end step{decide(in), data::outcome::done};
    if (step.made.entry) step.committed = data::commit(*step.made.entry);
    return step;
  });
  if (ended.committed == data::outcome::lock_failed) {
    err << "hotel: the data files could not be locked or settled; nothing was changed\n";
    return data::exit_status::failed;
  }
  const decision& d = ended.made;
  if (!d.entry) {
    err << "hotel: " << d.refused << '\n';
    return data::exit_status::failed;
  }
  if (ended.committed != data::outcome::done && ended.committed != data::outcome::unconfirmed) {
    const std::string_view file = data::file_of(*d.entry);
    // A journal that is there and cannot be opened to be written to (one
    // made read-only) is what stopped the change, not its data file.
    const bool journal_shut = data::is_file(data::journal_file) &&
                              !std::ofstream(std::string(data::journal_file), std::ios::app).is_open();
    return change_status(err, file.empty() || journal_shut ? data::journal_file : file, ended.committed);
  }
  // A change that stands unconfirmed is said as made, and then that the disk did not confirm it.
  out << d.done << '\n';
  out.flush();
  const std::string_view file = data::file_of(*d.entry);
  return change_status(err, file.empty() ? data::journal_file : file, ended.committed);
}

}  // namespace report
