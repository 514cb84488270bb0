#pragma once

#include <array>
#include <cstdint>
#include <streambuf>
#include <string>
#include <string_view>

#include "data/platform/file_system.h"

// A data file as it stood at one instant, read without the folder lock.
//
// The snapshot is taken under the shared lock: the file is opened and its
// size noted, then the lock is released and the file read up to that size.
// No write can be half done at that instant, and none that follows changes
// what the snapshot reads: a rewrite renames a new file over the old name, so
// the file already open keeps its old contents, and an append only adds bytes
// past the noted size. A pass over a snapshot therefore reads the very
// records the file held when the lock was released, however long it takes,
// and a terminal that stops taking output holds up no other copy.

namespace data {

class snapshot : public std::streambuf {
 public:
  /// Opens `name` and notes its size: take it under the folder lock.
  explicit snapshot(std::string_view name, fs::file_changes changes = fs::file_changes::renamed_over);
  snapshot(const snapshot&) = delete;
  snapshot& operator=(const snapshot&) = delete;
  snapshot(snapshot&&) = delete;
  snapshot& operator=(snapshot&&) = delete;
  ~snapshot() override = default;

  /// True when the file could be opened.
  [[nodiscard]] bool opened() const noexcept { return opened_; }
  /// True when the file could not be opened because it does not exist.
  [[nodiscard]] bool missing() const noexcept { return missing_; }
  /// True when the file opened is a regular one, with a size: not, for
  /// instance, a directory of that name, which can be opened but not read.
  [[nodiscard]] bool regular() const noexcept { return regular_; }
  /// The name the snapshot was taken of.
  [[nodiscard]] const std::string& name() const noexcept { return name_; }
  /// Closes the file; the snapshot then reads as ended.
  void close() noexcept;
  /// Starts the snapshot again from the file's start, up to the size noted,
  /// for another pass over the same bytes: false when the file is closed or
  /// could not be read from its start again.
  [[nodiscard]] bool rewind();

 protected:
  int_type underflow() override;
  std::streamsize xsgetn(char_type* to, std::streamsize count) override;

 private:
  /// Reads up to `count` bytes of what is left of the snapshot. Like a file
  /// stream's buffer, throws std::ios_base::failure on a read error, so that
  /// a reader can tell it from the end of the file.
  std::streamsize read_left(char* to, std::streamsize count);

  std::string name_;
  fs::reading_file file_;
  bool opened_;
  bool missing_;
  bool regular_ = false;
  /// Bytes of the snapshot not read yet. A file that is not a regular one
  /// (a directory of that name) has no size; it is read to its end or error.
  std::int64_t left_;
  std::int64_t size_ = 0;  ///< left_ before the first read
  std::array<char, 4096> buffer_{};
};

}  // namespace data
