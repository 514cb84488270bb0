#include "report/snapshot.h"

#include <fstream>
#include <iterator>

#include "data/file_system.h"
#include "data/files.h"
#include "data/folder_lock.h"

namespace report {

namespace {

constexpr int status_unread = 1;

file_copy copy_of(std::string_view name) {
  file_copy file;
  file.name = std::string(name);
  std::ifstream in(file.name, std::ios::in | std::ios::binary);
  if (!in.is_open()) {
    file.missing = !data::fs::may_exist(file.name);
    file.unreadable = !file.missing;
    return file;
  }
  file.bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  // A directory of that name opens on some systems and reads as nothing.
  file.unreadable = in.bad() || data::fs::regular_file_size(file.name) < 0;
  return file;
}

}  // namespace

bool take_snapshot(std::span<const std::string_view> names, std::vector<file_copy>& files, std::ostream& err) {
  const data::folder_lock lock(data::lock_mode::shared, [&err] {
    err << "hotel: waiting for another terminal...\n" << std::flush;
  });
  if (!lock.held()) {
    err << "hotel: the folder lock could not be taken (" << data::lock_file << ")\n";
    return false;
  }
  files.clear();
  for (const std::string_view name : names) files.push_back(copy_of(name));
  return true;
}

void read_problems::unreadable(std::ostream& err, const file_copy& file) {
  err << "hotel: " << file.name << " could not be read\n";
  status = status_unread;
}

void read_problems::damaged(std::ostream& err, const file_copy& file, const walk_result& walk) {
  if (walk.complete) return;
  err << "hotel: " << file.name << " has a line that cannot be read at byte " << walk.stopped_at
      << "; the records from there on are left out\n";
  status = status_unread;
}

}  // namespace report
