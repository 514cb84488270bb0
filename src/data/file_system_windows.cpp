#include "data/file_system_windows.h"

#include <windows.h>

#include <chrono>
#include <string>
#include <thread>

#include "data/file_system.h"

namespace data::fs {

namespace {

/// Owns one file handle.
class unique_handle {
 public:
  explicit unique_handle(HANDLE handle) noexcept : handle_(handle) {}
  ~unique_handle() {
    if (valid()) CloseHandle(handle_);
  }
  unique_handle(const unique_handle&) = delete;
  unique_handle& operator=(const unique_handle&) = delete;
  [[nodiscard]] HANDLE get() const noexcept { return handle_; }
  [[nodiscard]] bool valid() const noexcept { return handle_ != INVALID_HANDLE_VALUE; }

 private:
  HANDLE handle_;
};

/// Opens an existing file for writing, sharing it with everyone, as the C
/// library's streams do.
unique_handle open_for_writing(const std::string& path) {
  constexpr DWORD share_all = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
  return unique_handle(CreateFileW(wide_path(path).c_str(), GENERIC_WRITE, share_all, nullptr, OPEN_EXISTING,
                                   FILE_ATTRIBUTE_NORMAL, nullptr));
}

bool is_directory(const std::wstring& path) {
  const DWORD attributes = GetFileAttributesW(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

bool is_missing(DWORD error) { return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND; }

// Virus scanners, indexers and backup programs open a file that has just been
// written or renamed, and while they hold it Windows refuses to rename or
// delete it. They let go within moments, so the step is tried again for about
// a second before it counts as failed.
constexpr auto held_file_patience = std::chrono::seconds(1);
constexpr auto held_file_pause = std::chrono::milliseconds(10);

bool held_by_another_program(DWORD error) {
  return error == ERROR_SHARING_VIOLATION || error == ERROR_LOCK_VIOLATION || error == ERROR_ACCESS_DENIED;
}

/// Runs `step` (true when done) until it is done, fails for another reason
/// than a file held elsewhere, or the patience runs out.
template <typename Step>
bool retry_while_held(Step step) {
  const auto give_up = std::chrono::steady_clock::now() + held_file_patience;
  for (;;) {
    if (step()) return true;
    if (!held_by_another_program(GetLastError()) || std::chrono::steady_clock::now() >= give_up) return false;
    std::this_thread::sleep_for(held_file_pause);
  }
}

}  // namespace

// FlushFileBuffers writes the file's data and its size through to the disk.
bool sync_file(const std::string& path) {
  const unique_handle file = open_for_writing(path);
  return file.valid() && FlushFileBuffers(file.get()) != 0;
}

// Windows has no sync of a folder: a folder cannot be opened for writing, so
// FlushFileBuffers cannot reach it. The rename is made durable by
// MOVEFILE_WRITE_THROUGH instead, which returns only once it is on the disk.
bool sync_folder_of(const std::string& /*path*/) { return true; }

bool rename_over(const std::string& from, const std::string& to) {
  const std::wstring source = wide_path(from);
  const std::wstring target = wide_path(to);
  // A folder in the way is refused at once (access denied, as a held file is).
  if (is_directory(target)) return false;
  return retry_while_held([&] {
    return MoveFileExW(source.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) !=
           0;
  });
}

bool remove_file(const std::string& path) {
  const std::wstring name = wide_path(path);
  if (is_directory(name)) return false;  // not ours to delete
  return retry_while_held([&] { return DeleteFileW(name.c_str()) != 0 || is_missing(GetLastError()); });
}

bool truncate_file(const std::string& path, std::int64_t size) {
  const unique_handle file = open_for_writing(path);
  LARGE_INTEGER end{};
  end.QuadPart = size;
  return file.valid() && SetFilePointerEx(file.get(), end, nullptr, FILE_BEGIN) != 0 &&
         SetEndOfFile(file.get()) != 0;
}

std::int64_t regular_file_size(const std::string& path) {
  WIN32_FILE_ATTRIBUTE_DATA info{};
  if (GetFileAttributesExW(wide_path(path).c_str(), GetFileExInfoStandard, &info) == 0) return -1;
  if ((info.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE)) != 0) return -1;
  return static_cast<std::int64_t>((static_cast<std::uint64_t>(info.nFileSizeHigh) << 32U) |
                                   info.nFileSizeLow);
}

bool may_exist(const std::string& path) {
  return GetFileAttributesW(wide_path(path).c_str()) != INVALID_FILE_ATTRIBUTES ||
         !is_missing(GetLastError());
}

bool make_folder(const std::string& path) { return CreateDirectoryW(wide_path(path).c_str(), nullptr) != 0; }

bool remove_folder(const std::string& path) {
  return RemoveDirectoryW(wide_path(path).c_str()) != 0 || is_missing(GetLastError());
}

bool is_folder(const std::string& path) { return is_directory(wide_path(path)); }

// Without MOVEFILE_REPLACE_EXISTING the move never replaces what is there.
bool rename_folder(const std::string& from, const std::string& to) {
  const std::wstring source = wide_path(from);
  const std::wstring target = wide_path(to);
  return retry_while_held(
      [&] { return MoveFileExW(source.c_str(), target.c_str(), MOVEFILE_WRITE_THROUGH) != 0; });
}

}  // namespace data::fs
