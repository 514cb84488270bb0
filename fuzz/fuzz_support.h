#pragma once

// What the fuzz targets share: a scratch working directory of their own, files
// seeded there with the tests' support (files.h, which also reads them back),
// and a check that stops the run on the spot.

#include <string_view>

namespace fuzz {

/// While it lives, the working directory is the process's scratch directory:
/// a fresh temporary one made on first use (on /dev/shm when there is one, as
/// the replacements sync every file they write) and removed when the process
/// ends. Its end goes back to the directory it found, where libFuzzer reads
/// and writes its corpus and artifacts by relative paths.
class in_scratch_directory {
 public:
  in_scratch_directory();
  ~in_scratch_directory();
  in_scratch_directory(const in_scratch_directory&) = delete;
  in_scratch_directory& operator=(const in_scratch_directory&) = delete;

 private:
  int previous_;
};

/// Removes the program's five files from the working directory.
void remove_program_files();

[[nodiscard]] bool file_exists(std::string_view name);

/// Writes `content` as the whole of the file `name` with support::write_file;
/// a file that cannot be written stops the run through require.
void seed_file(std::string_view name, std::string_view content);

/// Aborts with `what` on the standard error unless `holds`: libFuzzer then
/// reports a crash and keeps the input that caused it.
void require(bool holds, const char* what);

}  // namespace fuzz
