#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// The operating-system calls of the file code. The rewrite logic above them
// never names a platform call: each platform defines these in its own file
// (file_system_posix.cpp, file_system_windows.cpp), which the build picks.

namespace data::fs {

/// Writes the file's bytes through to the disk. False when the file could not
/// be opened or synced.
[[nodiscard]] bool sync_file(const std::string& path);

/// Makes a rename or a removal in the folder of `path` durable. True where the
/// platform or the file system has no such sync: the rename is then as
/// durable as they make it.
[[nodiscard]] bool sync_folder_of(const std::string& path);

/// Puts the file `from` in the place of `to` in one step, replacing `to`.
[[nodiscard]] bool rename_over(const std::string& from, const std::string& to);

/// Removes the file `path`: true when it is gone, also when it never was. A
/// directory of that name is never removed (false).
[[nodiscard]] bool remove_file(const std::string& path);

/// Copies the file `from` to the new file `to`, which must not be there, by
/// the system's whole-file copy where it has one. False when `from` could not
/// be read or `to` not made or written whole; what was made of `to` then
/// stays, for the caller to remove. The copy is not synced.
[[nodiscard]] bool copy_file(const std::string& from, const std::string& to);

/// Cuts the file `path` back to its first `size` bytes.
[[nodiscard]] bool truncate_file(const std::string& path, std::int64_t size);

/// The size of the regular file `path`, or -1 when it is missing or is not a
/// regular file.
[[nodiscard]] std::int64_t regular_file_size(const std::string& path);

/// False only when `path` is known to be missing: a file that cannot be
/// looked at may well be there.
[[nodiscard]] bool may_exist(const std::string& path);

/// How the program changes a file: a data file is rewritten by renaming a
/// new file over it; the journal only ever grows by appends.
enum class file_changes { renamed_over, appended };

/// A file opened for reading alone, closed when destroyed. While it is open,
/// another copy of the program may rename a new file over its name or remove
/// it, and what it reads stays as the file was when it was opened: on POSIX
/// the open file keeps its contents; Windows, which refuses to rename over an
/// open file, reads a private copy made at the open. A file that is only
/// appended to is read in place on both, shared with its writers.
class reading_file {
 public:
  /// Opens `path`; is_open() says whether that worked.
  explicit reading_file(const std::string& path, file_changes changes = file_changes::renamed_over);
  ~reading_file();
  reading_file(const reading_file&) = delete;
  reading_file& operator=(const reading_file&) = delete;

  [[nodiscard]] bool is_open() const noexcept;
  /// The size of the open file, or -1 when it is not a regular file.
  [[nodiscard]] std::int64_t size() const;
  /// Reads up to `count` bytes into `to`: how many were read, 0 at the end
  /// of the file, -1 on a read error.
  [[nodiscard]] std::int64_t read(char* to, std::size_t count);
  /// Goes back to the start of the file, for another pass: false when that failed.
  [[nodiscard]] bool rewind();
  /// Closes the file; a second close does nothing.
  void close() noexcept;

 private:
  std::intptr_t handle_;  // the platform's descriptor or handle
};
/// Creates the folder `path`; false when it could not be made, also when
/// something of that name is there already.
[[nodiscard]] bool make_folder(const std::string& path);

/// Removes the empty folder `path`: true when it is gone.
[[nodiscard]] bool remove_folder(const std::string& path);

/// True when `path` is a folder.
[[nodiscard]] bool is_folder(const std::string& path);

/// Gives the folder `from` the name `to`, which must not be there: false,
/// with nothing changed, when it is.
[[nodiscard]] bool rename_folder(const std::string& from, const std::string& to);

/// A file read and written over in place, created when missing, closed when
/// destroyed. Nothing is cut off or appended to: the bytes that are not written
/// over stay as they were, so a write that stops short leaves the rest of the
/// old bytes.
class in_place_file {
 public:
  /// Opens `path` for reading and writing, creating it empty when it is
  /// missing; is_open() says whether that worked, created() whether the
  /// open made the file.
  explicit in_place_file(const std::string& path);
  ~in_place_file();
  in_place_file(const in_place_file&) = delete;
  in_place_file& operator=(const in_place_file&) = delete;

  [[nodiscard]] bool is_open() const noexcept;
  /// True when the file was missing and the open made it: its name is then
  /// durable only once its folder is synced.
  [[nodiscard]] bool created() const noexcept { return created_; }
  /// The size of the open file while its name still stands for it, in one
  /// look; -1 when it cannot be told, or when the file has since been removed
  /// (by another copy of the program, say), so that its name now stands for
  /// no file or another one.
  [[nodiscard]] std::int64_t named_size() const;
  /// Reads up to `count` bytes from `offset` on into `to`: how many were read,
  /// 0 at the end of the file, -1 on a read error.
  [[nodiscard]] std::int64_t read_at(std::int64_t offset, char* to, std::size_t count);
  /// Writes `bytes` over the file's bytes from `offset` on, in order. False
  /// when they could not all be written (a first part may have been).
  [[nodiscard]] bool write_at(std::int64_t offset, std::string_view bytes);
  /// The size of the open file, -1 when it cannot be told.
  [[nodiscard]] std::int64_t size() const;
  /// Cuts the file back to its first `size` bytes.
  [[nodiscard]] bool cut_to(std::int64_t size);
  /// Writes the file's data and size through to the disk.
  [[nodiscard]] bool sync();

 private:
  bool created_ = false;  // before handle_: the open that sets handle_ sets it
  std::intptr_t handle_;  // the platform's descriptor or handle
};

}  // namespace data::fs
