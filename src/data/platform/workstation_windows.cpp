/*
 * Asks Windows for the user's name and the C runtime for the local time, with no state kept
 * between calls; failures come back as an empty name or the start of 1970.
 */
#include <windows.h>

#include <ctime>
#include <string>

#include "data/platform/workstation.h"

namespace data::os {

std::string login_name() {
  std::wstring wide(256 + 1, L'\0');
  auto size = static_cast<DWORD>(wide.size());
  if (GetUserNameW(wide.data(), &size) == 0 || size == 0) return {};
  wide.resize(size - 1);  // the size counts the terminating null
  const auto wide_size = static_cast<int>(wide.size());
  // This call only measures: UTF-8 can need more bytes than there are wide characters.
  const int narrow_size =
      WideCharToMultiByte(CP_UTF8, 0, wide.data(), wide_size, nullptr, 0, nullptr, nullptr);
  if (narrow_size <= 0) return {};
  std::string name(static_cast<std::size_t>(narrow_size), '\0');
  WideCharToMultiByte(CP_UTF8, 0, wide.data(), wide_size, name.data(), narrow_size, nullptr, nullptr);
  return name;
}

std::string terminal_name() { return "console"; }

local_time now() {
  const std::time_t t = std::time(nullptr);
  std::tm local{};
  if (localtime_s(&local, &t) != 0) return {1970, 1, 1, 0, 0, 0, 0};
  // The local fields read as UTC give the moment local time is ahead by.
  std::tm as_utc = local;
  // At 14:00 local and 12:00 UTC, shifted is t + 7200, so the offset is 7200.
  const std::time_t shifted = _mkgmtime(&as_utc);
  const auto offset = shifted == -1 ? 0 : static_cast<std::int32_t>(shifted - t);
  return {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour,
          local.tm_min,         local.tm_sec,     offset};
}

}  // namespace data::os
