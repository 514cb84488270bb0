#pragma once

#include <windows.h>

#include <string>

// Shared by the Windows files of the file code (file_system_windows.cpp,
// folder_lock_windows.cpp) only.

namespace data::fs {

/// A path as the wide-character calls take it. Narrow paths are in the ANSI
/// code page, as the C library's streams read them, so both name one file.
inline std::wstring wide_path(const std::string& path) {
  if (path.empty()) return {};
  const auto size = static_cast<int>(path.size());
  const int wide_size = MultiByteToWideChar(CP_ACP, 0, path.data(), size, nullptr, 0);
  if (wide_size <= 0) return {};
  std::wstring wide(static_cast<std::size_t>(wide_size), L'\0');
  MultiByteToWideChar(CP_ACP, 0, path.data(), size, wide.data(), wide_size);
  return wide;
}

}  // namespace data::fs
