/*
 * Prints the outcome of a check of the books and turns it into an exit status. The checking itself
 * is data::check_books; run_check sorts its result onto the two streams, and check_details gives
 * the help text, whose types, jobs and branches come from the data layer's own lists.
 */
#include "report/check_command.h"

#include <string_view>

#include "data/check.h"
#include "data/exit_status.h"
#include "report/command_files.h"

namespace report {

std::string check_details() {
  return "Checks the data files and the books, and names each finding by file and line:\n"
         "  every line of the data files that does not read as a record;\n"
         "  a room booked twice, a room number outside its type's range, a room type\n"
         "  other than " +
         data::known_room_types() + "; a job other than " + data::known_jobs() +
         ", or a job on two lines;\n"
         "  a branch other than " +
         data::known_branches() +
         ";\n"
         "  every line of journal.txt that does not read (a last line cut short by a\n"
         "  crash is a note);\n"
         "  every record where the data files and journal.txt, replayed from its\n"
         "  first line, disagree. A journal that opens with a line for each\n"
         "  record stored names them all; an older one begun after records were\n"
         "  stored is compared only where it names a record, and a note says so.\n"
         "Exit status 0 when nothing was found, 1 otherwise.\n";
}

namespace {

constexpr std::string_view all_whole = "Every data file is whole.\n";
// Printed when a journal was found; without one there is nothing for the data files to agree with,
// and all_whole is printed instead.
constexpr std::string_view all_agree = "Every data file is whole and agrees with journal.txt.\n";
constexpr std::string_view note = "note: ";
constexpr std::string_view cannot_be_read = " cannot be read";

}  // namespace

int run_check(std::ostream& out, std::ostream& err) {
  const data::books_check checked = data::check_books(long_wait_line(err));
  for (const std::string& finding : checked.findings) out << finding << '\n';
  for (const std::string& n : checked.notes) out << note << n << '\n';
  // A file that could not be read is no finding, so it goes to `err`, while findings and notes go
  // to `out`.
  for (const std::string& file : checked.not_read_through) err << "hotel: " << file << cannot_be_read << '\n';
  if (checked.agree()) out << (checked.journal_found ? all_agree : all_whole);
  out.flush();
  err.flush();
  return checked.agree() ? data::exit_status::done : data::exit_status::failed;
}

}  // namespace report
