#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "data/check/chain_check.h"
#include "data/check/replay.h"
#include "data/records/file_procedures.h"
#include "data/records/records.h"

// The check of the books: which lines of the data files do not read as
// records, which records break the hotel's rules (a room booked twice, a room
// outside its type, a job or a branch the hotel does not have), which lines
// of the journal do not read, where its chain breaks (chain_check.h), where
// a number series skips or repeats a number (number_series.h), which
// checkout's amounts are not the rules', and where the records stored and
// the journal replayed from its first line tell two stories. Only a hand edit (or a lost
// write) makes any of these; the check finds every one, so that it can be
// mended with no copy of the program running.

namespace data {

/// The records of the four data files, in file order, each with its line.
struct stored_files {
  std::vector<record_on_line<guest_record>> guests;    ///< information.txt
  std::vector<record_on_line<party_record>> parties;   ///< party.txt
  std::vector<record_on_line<payroll_record>> totals;  ///< accounting.txt
  std::vector<record_on_line<charge_record>> charges;  ///< shipping.txt
};

/// Where the replay of the journal starts.
enum class replay_start {
  /// The journal holds every change from the first record on: a record it
  /// never mentions was put there by hand.
  from_nothing,
  /// The journal began after records were stored, and no line of it says
  /// which: the records it never mentions are taken as they stand.
  from_stored,
};

/// The room types, jobs and branches the hotel has, as the findings name
/// them: "S, D or T", "S, C or M", "Taxi or Shipper".
[[nodiscard]] std::string known_room_types();
[[nodiscard]] std::string known_jobs();
[[nodiscard]] std::string known_branches();

/// Each record that breaks the hotel's rules, one line each ("information.txt
/// line 5: room 204 is booked twice (first on line 2)"), in file order.
/// `broken` gets the file line of each, for compare_with_books to leave out.
struct rule_findings {
  std::vector<std::string> findings;
  std::vector<std::int64_t> guests_broken, totals_broken, charges_broken;
};
[[nodiscard]] rule_findings check_rules(const stored_files& files);

/// What comparing the stored records with the replayed books found.
struct comparison {
  std::vector<std::string> findings;  ///< one line each
  /// Records stored that the journal never mentions, taken as they stand
  /// (replay_start::from_stored only).
  std::int64_t taken_as_stored = 0;
  /// Journal lines that name a record the books do not hold, which a journal
  /// begun after records were stored explains (replay_start::from_stored).
  std::int64_t began_late = 0;
};

/// Which of the four files to compare: a file with damaged lines, or one
/// that could not be read, is not, as its records are not all known.
struct files_known {
  bool guests = true, parties = true, totals = true, charges = true;
};

/// Compares the stored records with the books the journal replayed, record
/// by record: a disagreement is named by file line and journal line. The
/// records on the lines in `broken` are left out, their finding made already.
[[nodiscard]] comparison compare_with_books(const stored_files& files, const books& replayed,
                                            replay_start start, const files_known& known,
                                            const rule_findings& broken);

/// The whole check of the current folder.
struct books_check {
  std::vector<std::string> findings;          ///< one line each
  std::vector<std::string> notes;             ///< one line each; not findings
  std::vector<std::string> not_read_through;  ///< files that could not be read through
  bool journal_found = false;
  /// journal.pending held a change under way when the files were to be read:
  /// nothing was read or checked.
  bool change_under_way = false;

  [[nodiscard]] bool agree() const noexcept {
    return findings.empty() && not_read_through.empty() && !change_under_way;
  }
};

/// Reads the four data files and journal.txt through under one shared folder
/// lock (read without it when the lock cannot be had, as in a folder the
/// clerk may not write) and checks them. A missing file holds no record; a
/// folder with no journal has its files checked line by line and by the
/// rules only. `on_long_wait` is called when a wait for the lock passes about
/// a second.
[[nodiscard]] books_check check_books(const std::function<void()>& on_long_wait = {});

/// The breaks of journal.txt's chain that no reseal acknowledges, in journal
/// order, as the check finds them; none for a missing journal, nothing when
/// it could not be read through. Reads without a lock of its own: call it
/// under the folder lock.
[[nodiscard]] std::optional<std::vector<chain_break>> chain_breaks();

}  // namespace data
