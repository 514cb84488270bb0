/*
 * Checks the stored books and prints what it finds, and builds the help text that describes the
 * check. A run settles any change left under way, takes one result from the data layer and prints
 * everything from it: findings and notes go to one stream, files that could not be read to the
 * other. The same result decides the closing line and the exit status, so the two cannot disagree.
 */
#include "report/reads/check_command.h"

#include <string_view>

#include "data/books/journalled_change.h"
#include "data/check/check.h"
#include "data/records/exit_status.h"
#include "data/records/files.h"
#include "report/reads/command_files.h"
#include "report/reads/document.h"

namespace report {

// The room types, jobs and branches are asked of the data layer at each call, so no second list of
// them has to be kept in step here.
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
         "  every break of journal.txt's chain: the first line changed, removed,\n"
         "  added or moved, with the hash expected there (a break that hotel reseal\n"
         "  acknowledged is a note);\n"
         "  a receipt number given out of turn, missing or given again;\n"
         "  a checkout whose amounts are not those the rules give its rooms;\n"
         "  every record where the data files and journal.txt, replayed from its\n"
         "  first line, disagree. A journal begun empty, or that opens with a line\n"
         "  for each record stored, names them all; an older one begun after records\n"
         "  were stored is compared only where it names a record, and a note says so;\n"
         "  a journal.pending that is a folder, which stops every change.\n"
         "A control character in a stored word is shown as '?'.\n"
         "Exit status 0 when nothing was found, 1 otherwise.\n";
}

namespace {

// Used when no journal was found: agreement with it cannot then be claimed.
constexpr std::string_view all_whole = "Every data file is whole.\n";
constexpr std::string_view all_agree = "Every data file is whole and agrees with journal.txt.\n";
constexpr std::string_view note = "note: ";
constexpr std::string_view cannot_be_read = " cannot be read";

}  // namespace

int run_check(std::ostream& out, std::ostream& err) {
  // The books are checked as they stand once a change left under way is
  // settled: a line cut short, or a change half made, is no finding.
  static_cast<void>(data::settle_before_reading(long_wait_line(err)));
  const data::books_check checked = data::check_books(long_wait_line(err).show);
  // This return comes before any finding is printed, so a failed status here means the books were
  // not judged, not that something was found in them.
  if (checked.change_under_way) {
    err << "hotel: " << data::journal_intent_file << unsettled_change << '\n';
    return data::exit_status::failed;
  }
  // A finding quotes the files' words, which a hand edit may have given
  // control characters: they are shown as the reports show them.
  for (const std::string& finding : checked.findings) out << shown_text(finding) << '\n';
  // Notes share the stream with the findings; the prefix is what tells them apart.
  for (const std::string& n : checked.notes) out << note << shown_text(n) << '\n';
  for (const std::string& file : checked.not_read_through) {
    err << "hotel: " << shown_text(file) << cannot_be_read << '\n';
  }
  // Nothing is printed on this line when the result does not agree, even if the only trouble was a
  // file named on err.
  if (checked.agree()) out << (checked.journal_found ? all_agree : all_whole);
  out.flush();
  err.flush();
  return checked.agree() ? data::exit_status::done : data::exit_status::failed;
}

}  // namespace report
