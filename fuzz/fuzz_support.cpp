/*
 * Gives fuzz checks a scratch directory to work in, made on first entry and kept until the process
 * ends. Entering saves the working directory as a descriptor, and leaving returns by it. The file
 * helpers act on the current directory, so they belong inside that scope. A failed check restores
 * the directory, removes the scratch one and aborts.
 */
#include "fuzz_support.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <optional>
#include <string>
#include <system_error>

#include "data/records/files.h"
#include "files.h"
#include "scoped_temp_dir.h"

namespace fuzz {

namespace {

// The directory to go back to, also from require: libFuzzer writes a crash's
// input by a relative path unless told where.
int previous_directory = -1;

std::optional<support::scoped_temp_dir>& scratch() {
  static std::optional<support::scoped_temp_dir> dir;
  return dir;
}

void remove_scratch_directory() { scratch().reset(); }

std::filesystem::path temporary_root() {
  std::error_code error;
  // With the error code a failed lookup gives false instead of throwing, and the system's
  // temporary directory is used.
  if (std::filesystem::is_directory("/dev/shm", error)) return "/dev/shm";
  return std::filesystem::temp_directory_path();
}

}  // namespace

in_scratch_directory::in_scratch_directory() : previous_(::open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC)) {
  require(previous_ >= 0, "cannot open the working directory");
  // Later scopes reuse the directory, along with files left in it.
  if (!scratch()) {
    try {
      scratch().emplace("hotel-fuzz-", temporary_root());
    } catch (const std::exception&) {
      require(false, "cannot create a scratch directory");
    }
    // Registered once the static optional exists, so this runs before its destructor.
    std::atexit(remove_scratch_directory);
  }
  previous_directory = previous_;
  require(::chdir(scratch()->path().c_str()) == 0, "cannot enter the scratch directory");
}

in_scratch_directory::~in_scratch_directory() {
  // Cleared first, so that require does not retry the same descriptor if fchdir fails.
  previous_directory = -1;
  require(::fchdir(previous_) == 0, "cannot go back to the working directory");
  ::close(previous_);
}

// A missing file is no error, since unlink's result is ignored.
void remove_program_files() {
  for (const std::string_view name : {data::information_file, data::rooms_file, data::accounting_file,
                                      data::shipping_file, data::party_file}) {
    ::unlink(std::string(name).c_str());
  }
}

bool file_exists(std::string_view name) { return ::access(std::string(name).c_str(), F_OK) == 0; }

void seed_file(std::string_view name, std::string_view content) {
  try {
    support::write_file(name, content);
  } catch (const std::exception&) {
    require(false, "cannot write a data file");
  }
}

void require(bool holds, const char* what) {
  if (holds) return;
  std::fprintf(stderr, "check failed: %s\n", what);
  if (previous_directory >= 0) static_cast<void>(::fchdir(previous_directory));
  // An abort skips the atexit handlers; the input alone reproduces the files.
  remove_scratch_directory();
  std::abort();
}

}  // namespace fuzz
