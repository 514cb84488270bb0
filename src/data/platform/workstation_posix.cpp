/*
 * Asks the C library for the user, the terminal and the local time. The functions share no state
 * and need no order. Failure comes back as a plain value: an empty string, or the start of 1970 at
 * offset zero.
 */
#include <pwd.h>
#include <sys/types.h>
#include <unistd.h>

#include <array>
#include <ctime>
#include <string_view>
#include <vector>

#include "data/platform/workstation.h"

namespace data::os {

std::string login_name() {
  std::array<char, 256> name{};
  if (::getlogin_r(name.data(), name.size()) == 0 && name.front() != '\0') return name.data();
  // No login record (a program started by another program, a container):
  // the name of the effective user.
  passwd entry{};
  passwd* found = nullptr;
  std::vector<char> buffer(16384);
  if (::getpwuid_r(::geteuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found != nullptr &&
      found->pw_name != nullptr) {
    // pw_name points into buffer, which ends with this function, so the name is copied into the
    // returned string.
    return found->pw_name;
  }
  return {};
}

std::string terminal_name() {
  std::array<char, 256> name{};
  if (::ttyname_r(STDIN_FILENO, name.data(), name.size()) != 0) return {};
  std::string_view path(name.data());
  constexpr std::string_view devices = "/dev/";
  if (path.starts_with(devices)) path.remove_prefix(devices.size());
  return std::string(path);
}

local_time now() {
  const std::time_t t = std::time(nullptr);
  std::tm local{};
  if (::localtime_r(&t, &local) == nullptr) return {1970, 1, 1, 0, 0, 0, 0};
  // tm counts years from 1900 and months from 0: 124 and 0 become 2024 and 1.
  return {local.tm_year + 1900,
          local.tm_mon + 1,
          local.tm_mday,
          local.tm_hour,
          local.tm_min,
          local.tm_sec,
          static_cast<std::int32_t>(local.tm_gmtoff)};
}

}  // namespace data::os
