/*
 * Runs the data files' check and turns its findings into text and an exit status. Damaged lines go
 * to one stream and unreadable files to the other, while one flag gathers the verdict over all
 * files.
 */
#include "shell/check_command.h"

#include <string_view>

#include "data/check.h"
#include "data/record_io.h"

namespace {

constexpr std::string_view all_whole = "Every data file is whole.\n";
constexpr std::string_view cannot_be_read = " cannot be read";
constexpr std::string_view waiting = "hotel: waiting for another terminal...\n";

constexpr int status_whole = 0;
constexpr int status_damaged = 1;

}  // namespace

int run_check(std::ostream& out, std::ostream& err) {
  // Flushed at once, so the notice shows during the wait even on a buffered stream.
  const auto checked = data::check_data_files([&err] { err << waiting << std::flush; });
  bool whole = true;
  for (const data::file_check& file : checked) {
    for (const data::damaged_line& d : file.damaged) {
      out << d.file << " line " << d.number << ": " << data::describe(d.check) << '\n';
    }
    if (file.unreadable) err << "hotel: " << file.file << cannot_be_read << '\n';
    // Once false it stays false: a later whole file cannot hide an earlier damaged one.
    whole = whole && file.whole();
  }
  if (whole) out << all_whole;
  out.flush();
  err.flush();
  return whole ? status_whole : status_damaged;
}
