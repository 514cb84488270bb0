#pragma once

#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>

#include "data/books/journal.h"
#include "data/books/journal_reading.h"
#include "report/reads/command_files.h"
#include "report/reads/document.h"

// What the journal's reports share in reading it: the one shared step that
// opens it, the looks at a line's head by which a report reads in full only
// the lines it may keep (each true for every line the report keeps, and
// perhaps a few it then leaves out once read), and each kind's lines in the
// reports, written together here so that a new kind has them in one place:
// the journal report's summary of every kind, the day report's row of every
// correction. A kind without its lines does not compile.

namespace report {

/// The journal in one shared step; false, with the status in `problems`,
/// when the snapshot could not be taken or the journal cannot be opened.
[[nodiscard]] bool journal_of(command_files& files, read_problems& problems, std::ostream& err);

/// True for a line whose first field is a receipt number, one it takes (a
/// checkout, a credit note) or one it names (a void line).
[[nodiscard]] bool names_a_receipt(const data::line_head& head);

/// The receipt number of a line that names one, as its first field reads.
[[nodiscard]] std::optional<std::int32_t> receipt_of(const data::line_head& head);

/// True when the line may be about `room`: of a kind about rooms (a booking,
/// a checkout, a cancel, a credit note) with a field that reads as the
/// room's number.
[[nodiscard]] bool may_name_room(const data::line_head& head, std::int32_t room);

/// Whether a line that names a receipt takes its receipt number: a checkout
/// or a credit note.
[[nodiscard]] bool takes_a_number(std::string_view kind);

/// What a journal table shows of an entry's body: its receipt, rooms, one
/// amount (what the change comes to) and the rest in words.
struct entry_summary {
  row_value receipt;
  std::string rooms;
  row_value amount;
  std::string details;
};

[[nodiscard]] entry_summary summary_of(const data::entry_body& body);

/// A correction's row of the day report: what it corrects, its amount and
/// its reason.
struct correction_row {
  std::string what;
  row_value amount;
  std::string reason;
};

/// The row of a correction; empty for a kind that is none.
[[nodiscard]] correction_row correction_of(const data::entry_body& body);

/// The kind of an entry, as its journal line names it.
[[nodiscard]] std::string_view kind_of(const data::entry_body& body);

}  // namespace report
