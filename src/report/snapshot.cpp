#include "report/snapshot.h"

#include <algorithm>
#include <array>
#include <fstream>
#include <streambuf>

#include "data/file_system.h"
#include "data/files.h"
#include "data/folder_lock.h"

namespace report {

namespace {

constexpr int status_unread = 1;
constexpr std::size_t copy_chunk = 65536;

file_copy copy_of(std::string_view name) {
  file_copy file;
  file.name = std::string(name);
  std::ifstream in(file.name, std::ios::in | std::ios::binary);
  if (!in.is_open()) {
    file.missing = !data::fs::may_exist(file.name);
    file.unreadable = !file.missing;
    return file;
  }
  // A directory of that name opens on some systems; it is no file to read.
  if (data::fs::regular_file_size(file.name) < 0) {
    file.unreadable = true;
    return file;
  }
  // Through the stream, not the buffer: a read error sets the stream's bad
  // bit where the buffer's own calls would throw.
  std::array<char, copy_chunk> chunk{};
  while (in.read(chunk.data(), chunk.size()) || in.gcount() > 0) {
    file.bytes.append(chunk.data(), static_cast<std::size_t>(in.gcount()));
  }
  file.unreadable = in.bad();
  return file;
}

/// The first `length` bytes of another stream buffer, read in chunks.
class bounded_buffer : public std::streambuf {
 public:
  bounded_buffer(std::streambuf& source, std::streamoff length) : source_(source), left_(length) {}

 protected:
  int_type underflow() override {
    if (gptr() < egptr()) return traits_type::to_int_type(*gptr());
    if (left_ <= 0) return traits_type::eof();
    const auto wanted = static_cast<std::streamsize>(
        std::min<std::streamoff>(left_, static_cast<std::streamoff>(chunk_.size())));
    const std::streamsize got = source_.sgetn(chunk_.data(), wanted);
    if (got <= 0) return traits_type::eof();
    left_ -= got;
    setg(chunk_.data(), chunk_.data(), chunk_.data() + got);
    return traits_type::to_int_type(*gptr());
  }

 private:
  std::streambuf& source_;
  std::streamoff left_;
  std::array<char, 65536> chunk_{};
};

void open_journal(journal_snapshot& journal) {
  const std::string name(data::journal_file);
  journal.file.open(name, std::ios::in | std::ios::binary);
  if (!journal.file.is_open()) {
    journal.missing = !data::fs::may_exist(name);
    journal.unreadable = !journal.missing;
    return;
  }
  journal.file.seekg(0, std::ios::end);
  const std::streamoff end = journal.file.tellg();
  journal.file.seekg(0, std::ios::beg);
  journal.unreadable = end < 0 || !journal.file || data::fs::regular_file_size(name) < 0;
  journal.length = std::max<std::streamoff>(end, 0);
}

}  // namespace

data::journal_pass read_entries(journal_snapshot& journal,
                                const std::function<void(const data::journal_entry&)>& on_entry) {
  if (!journal.file.is_open()) {
    data::journal_pass pass;
    pass.missing = journal.missing;
    return pass;
  }
  bounded_buffer bounded(*journal.file.rdbuf(), journal.length);
  journal.length = 0;
  std::istream in(&bounded);
  return data::read_journal(in, on_entry);
}

bool take_snapshot(std::span<const std::string_view> names, std::vector<file_copy>& files,
                   journal_snapshot* journal, std::ostream& err) {
  const data::folder_lock lock(data::lock_mode::shared, [&err] {
    err << "hotel: waiting for another terminal...\n" << std::flush;
  });
  if (!lock.held()) {
    err << "hotel: the folder lock could not be taken (" << data::lock_file << ")\n";
    return false;
  }
  files.clear();
  for (const std::string_view name : names) files.push_back(copy_of(name));
  if (journal != nullptr) open_journal(*journal);
  return true;
}

void read_problems::unreadable(std::ostream& err, const file_copy& file) {
  err << "hotel: " << file.name << " could not be read\n";
  status = status_unread;
}

void read_problems::damaged(std::ostream& err, const file_copy& file, const walk_result& walk) {
  if (!walk.damage) return;
  err << "hotel: " << file.name << " line " << walk.damage->number << " cannot be read ("
      << data::describe(walk.damage->check) << "); it is left out\n";
  status = status_unread;
}

void read_problems::journal(std::ostream& err, const journal_snapshot& journal,
                            const data::journal_pass& pass) {
  if (!journal.unreadable && !pass.read_failed) return;
  err << "hotel: " << data::journal_file << " could not be read\n";
  status = status_unread;
}

}  // namespace report
