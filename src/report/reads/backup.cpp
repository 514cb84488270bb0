#include "report/reads/backup.h"

#include <array>
#include <iomanip>
#include <sstream>
#include <string_view>
#include <utility>
#include <vector>

#include "data/books/folder_lock.h"
#include "data/books/journalled_change.h"
#include "data/platform/file_system.h"
#include "data/platform/workstation.h"
#include "data/records/exit_status.h"
#include "data/records/files.h"
#include "report/reads/command_files.h"

namespace report {

namespace {

/// The files a backup holds, those of them that are there. The lock file and
/// rooms.txt hold nothing to keep.
constexpr std::array<std::string_view, 8> backed_up{
    data::information_file, data::party_file,          data::accounting_file,     data::shipping_file,
    data::journal_file,     data::journal_intent_file, data::receipt_header_file, data::reservations_file,
};

constexpr std::string_view folder_prefix = "hotel-";
constexpr std::string_view partial_suffix = ".partial";
/// More backups than this in one second is a loop gone wrong, not a clerk.
constexpr int most_in_a_second = 100;

/// YYYY-MM-DD-HHMMSS.
std::string stamp(const data::os::local_time& t) {
  std::ostringstream text;
  text << std::setfill('0') << std::setw(4) << t.year << '-' << std::setw(2) << t.month << '-' << std::setw(2)
       << t.day << '-' << std::setw(2) << t.hour << std::setw(2) << t.minute << std::setw(2) << t.second;
  return text.str();
}

std::string joined(const std::string& folder, std::string_view name) {
  if (folder.empty()) return std::string(name);
  const char last = folder.back();
  return folder + (last == '/' || last == '\\' ? "" : "/") + std::string(name);
}

/// The partial folder and what was copied into it, removed unless kept.
class partial_folder {
 public:
  explicit partial_folder(std::string path) : path_(std::move(path)) {}
  ~partial_folder() {
    if (kept_) return;
    for (const std::string& file : files_) static_cast<void>(data::fs::remove_file(file));
    static_cast<void>(data::fs::remove_folder(path_));
  }
  partial_folder(const partial_folder&) = delete;
  partial_folder& operator=(const partial_folder&) = delete;

  [[nodiscard]] const std::string& path() const { return path_; }
  void holds(std::string file) { files_.push_back(std::move(file)); }
  [[nodiscard]] const std::vector<std::string>& files() const { return files_; }
  void keep() { kept_ = true; }

 private:
  std::string path_;
  std::vector<std::string> files_;
  bool kept_ = false;
};

}  // namespace

int backup(const std::string& folder, std::ostream& out, std::ostream& err) {
  const auto failed = [&err](std::string_view what, const std::string& path) {
    err << "hotel: " << what << ' ' << path << '\n';
    return data::exit_status::failed;
  };
  if (!data::fs::is_folder(folder)) return failed("no such folder:", folder);
  // A second backup in the same second gets a suffix of its own: -2, -3 ...
  const std::string name = joined(folder, std::string(folder_prefix) + stamp(data::os::now()));
  std::string target = name;
  for (int copy = 2; data::fs::may_exist(target) || data::fs::may_exist(target + std::string(partial_suffix));
       ++copy) {
    if (copy > most_in_a_second) return failed("the backup is there already:", target);
    target = name + '-' + std::to_string(copy);
  }
  partial_folder partial(target + std::string(partial_suffix));
  if (!data::fs::make_folder(partial.path())) {
    partial.keep();  // not this run's folder: another backup may have just made it
    return failed("could not make the folder", partial.path());
  }
  // A change left under way is settled first where it can be; where it
  // cannot, journal.pending is copied with it, and the copy settles as the
  // folder would.
  static_cast<void>(data::settle_before_reading(long_wait_line(err)));
  {
    const data::folder_lock lock(data::lock_mode::shared, long_wait_line(err));
    if (!lock.held()) return failed("the folder lock could not be taken:", std::string(data::lock_file));
    for (const std::string_view file : backed_up) {
      const std::string source(file);
      if (!data::fs::may_exist(source)) continue;
      const std::string copy = joined(partial.path(), file);
      partial.holds(copy);
      if (!data::fs::copy_file(source, copy)) return failed("could not copy", source);
    }
  }
  // The copies are synced after the lock is given back: the clerks need not
  // wait for the disk.
  for (const std::string& copy : partial.files()) {
    if (!data::fs::sync_file(copy)) return failed("could not write", copy);
  }
  if (!data::fs::sync_folder_of(joined(partial.path(), "x"))) {
    return failed("could not write", partial.path());
  }
  if (!data::fs::rename_folder(partial.path(), target)) return failed("could not rename the copy to", target);
  partial.keep();
  if (!data::fs::sync_folder_of(target)) return failed("could not write", folder);
  out << target << '\n';
  out.flush();
  return data::exit_status::done;
}

}  // namespace report
