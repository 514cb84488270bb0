#include "data/platform/file_system_windows.h"

#include <windows.h>

#include <algorithm>
#include <array>
#include <bit>
#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>
#include <thread>
#include <utility>

#include "data/platform/file_system.h"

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
  unique_handle(unique_handle&& other) noexcept : handle_(other.release()) {}
  unique_handle& operator=(const unique_handle&) = delete;
  unique_handle& operator=(unique_handle&&) = delete;
  [[nodiscard]] HANDLE get() const noexcept { return handle_; }
  [[nodiscard]] bool valid() const noexcept { return handle_ != INVALID_HANDLE_VALUE; }
  /// Hands the handle over to the caller, who closes it.
  [[nodiscard]] HANDLE release() noexcept { return std::exchange(handle_, INVALID_HANDLE_VALUE); }

 private:
  HANDLE handle_;
};

constexpr DWORD share_all = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

/// Opens an existing file for writing, sharing it with everyone, as the C
/// library's streams do.
unique_handle open_for_writing(const std::string& path) {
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

// The system's own copy, which fails when `to` is there already.
bool copy_file(const std::string& from, const std::string& to) {
  return CopyFileW(wide_path(from).c_str(), wide_path(to).c_str(), TRUE) != 0;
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

namespace {
// The header keeps the handle as an integer of a pointer's size.
HANDLE handle_of(std::intptr_t value) noexcept { return std::bit_cast<HANDLE>(value); }
std::intptr_t value_of(HANDLE handle) noexcept { return std::bit_cast<std::intptr_t>(handle); }
const std::intptr_t closed_handle = value_of(INVALID_HANDLE_VALUE);

/// A new, empty file of this process's own in the temporary folder, removed
/// by the system once its handle is closed, however the process ends; an
/// invalid handle when none could be made.
unique_handle private_scratch() {
  std::wstring folder(MAX_PATH + 1, L'\0');
  const DWORD length = GetTempPathW(static_cast<DWORD>(folder.size()), folder.data());
  std::wstring name(MAX_PATH + 1, L'\0');
  // GetTempFileNameW makes the file, empty, under a name no other file has.
  if (length == 0 || length > folder.size() ||
      GetTempFileNameW(folder.c_str(), L"htl", 0, name.data()) == 0) {
    return unique_handle(INVALID_HANDLE_VALUE);
  }
  unique_handle scratch(CreateFileW(name.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_DELETE, nullptr,
                                    CREATE_ALWAYS, FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE,
                                    nullptr));
  if (!scratch.valid()) static_cast<void>(DeleteFileW(name.c_str()));
  return scratch;
}

/// Copies `from` to its end into `to` and winds `to` back to its start.
bool copy_whole(HANDLE from, HANDLE to) {
  std::array<char, 16384> chunk{};
  for (;;) {
    DWORD got = 0;
    if (ReadFile(from, chunk.data(), static_cast<DWORD>(chunk.size()), &got, nullptr) == 0) return false;
    if (got == 0) break;
    DWORD put = 0;
    if (WriteFile(to, chunk.data(), got, &put, nullptr) == 0 || put != got) return false;
  }
  LARGE_INTEGER start{};
  return SetFilePointerEx(to, start, nullptr, FILE_BEGIN) != 0;
}

/// The file `path` for a snapshot. Windows refuses to rename a file over
/// one that is open, whatever the open shares, so a data file kept open
/// while a table is drawn would make a rewrite at another terminal fail. The
/// snapshot therefore reads a private copy, made while it is taken, under
/// the folder lock; where no copy can be made it reads the file itself,
/// shared as widely as Windows allows.
/// Nothing is renamed over a file that is only appended to: it is read in place.
HANDLE open_for_snapshot(const std::string& path, file_changes changes) {
  unique_handle file(CreateFileW(wide_path(path).c_str(), GENERIC_READ, share_all, nullptr, OPEN_EXISTING,
                                 FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file.valid() || GetFileType(file.get()) != FILE_TYPE_DISK || changes == file_changes::appended) {
    return file.release();
  }
  unique_handle copy = private_scratch();
  if (!copy.valid()) return file.release();
  if (!copy_whole(file.get(), copy.get())) {
    // Read from its start again: a read error then shows in the pass.
    const LARGE_INTEGER start{};
    static_cast<void>(SetFilePointerEx(file.get(), start, nullptr, FILE_BEGIN));
    return file.release();
  }
  return copy.release();
}

}  // namespace

reading_file::reading_file(const std::string& path, file_changes changes)
    : handle_(value_of(open_for_snapshot(path, changes))) {}

reading_file::~reading_file() { close(); }

bool reading_file::is_open() const noexcept { return handle_ != closed_handle; }

std::int64_t reading_file::size() const {
  LARGE_INTEGER size{};
  if (GetFileType(handle_of(handle_)) != FILE_TYPE_DISK || GetFileSizeEx(handle_of(handle_), &size) == 0) {
    return -1;
  }
  return size.QuadPart;
}

std::int64_t reading_file::read(char* to, std::size_t count) {
  const auto asked = static_cast<DWORD>(std::min<std::size_t>(count, 1U << 30U));
  DWORD got = 0;
  if (ReadFile(handle_of(handle_), to, asked, &got, nullptr) == 0) return -1;
  return got;
}

bool reading_file::rewind() {
  LARGE_INTEGER start{};
  return SetFilePointerEx(handle_of(handle_), start, nullptr, FILE_BEGIN) != 0;
}

void reading_file::close() noexcept {
  if (handle_ == closed_handle) return;
  CloseHandle(handle_of(handle_));
  handle_ = closed_handle;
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

namespace {
/// Opens `path` for reading and writing, creating it when it is missing, and
/// tells whether it made it: OPEN_ALWAYS says ERROR_ALREADY_EXISTS when the
/// file was there.
HANDLE open_or_create(const std::string& path, bool& created) {
  const HANDLE file = CreateFileW(wide_path(path).c_str(), GENERIC_READ | GENERIC_WRITE, share_all, nullptr,
                                  OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  created = file != INVALID_HANDLE_VALUE && GetLastError() != ERROR_ALREADY_EXISTS;
  return file;
}
}  // namespace

in_place_file::in_place_file(const std::string& path) : handle_(value_of(open_or_create(path, created_))) {}

in_place_file::~in_place_file() {
  if (handle_ != closed_handle) CloseHandle(handle_of(handle_));
}

bool in_place_file::is_open() const noexcept { return handle_ != closed_handle; }

std::int64_t in_place_file::named_size() const {
  FILE_STANDARD_INFO info{};
  if (GetFileInformationByHandleEx(handle_of(handle_), FileStandardInfo, &info, sizeof info) == 0 ||
      info.DeletePending != FALSE) {
    return -1;
  }
  return info.EndOfFile.QuadPart;
}

namespace {
OVERLAPPED at_offset(std::int64_t offset) {
  OVERLAPPED at{};
  at.Offset = static_cast<DWORD>(static_cast<std::uint64_t>(offset) & 0xFFFFFFFFU);
  at.OffsetHigh = static_cast<DWORD>(static_cast<std::uint64_t>(offset) >> 32U);
  return at;
}
}  // namespace

std::int64_t in_place_file::read_at(std::int64_t offset, char* to, std::size_t count) {
  OVERLAPPED at = at_offset(offset);
  const auto asked = static_cast<DWORD>(std::min<std::size_t>(count, 1U << 30U));
  DWORD got = 0;
  if (ReadFile(handle_of(handle_), to, asked, &got, &at) == 0) {
    return GetLastError() == ERROR_HANDLE_EOF ? 0 : -1;
  }
  return got;
}

bool in_place_file::write_at(std::int64_t offset, std::string_view bytes) {
  while (!bytes.empty()) {
    OVERLAPPED at = at_offset(offset);
    const auto asked = static_cast<DWORD>(std::min<std::size_t>(bytes.size(), 1U << 30U));
    DWORD wrote = 0;
    if (WriteFile(handle_of(handle_), bytes.data(), asked, &wrote, &at) == 0 || wrote == 0) return false;
    bytes.remove_prefix(wrote);
    offset += wrote;
  }
  return true;
}

std::int64_t in_place_file::size() const {
  LARGE_INTEGER size{};
  return GetFileSizeEx(handle_of(handle_), &size) != 0 ? size.QuadPart : -1;
}

bool in_place_file::cut_to(std::int64_t size) {
  FILE_END_OF_FILE_INFO end{};
  end.EndOfFile.QuadPart = size;
  return SetFileInformationByHandle(handle_of(handle_), FileEndOfFileInfo, &end, sizeof end) != 0;
}

// FlushFileBuffers writes the data and the size through, as fdatasync does.
bool in_place_file::sync() { return FlushFileBuffers(handle_of(handle_)) != 0; }

}  // namespace data::fs
