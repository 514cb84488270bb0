#pragma once

#include <memory>
#include <optional>
#include <ostream>
#include <string>

#include "report/changes/change_step.h"

// The day close: one journalled change that closes the period since the last
// close, with its number, the lines and receipts it covers and the period's
// takings, which no later change alters: a correction made after a close
// belongs to the next one.

namespace report {

/// What a close reads of the journal, in the two steps of a change: ahead of
/// the write step (journal().read_ahead), and the rest in it, where it
/// decides the close. It holds the receipt numbers voided and a sum per
/// source, never a line. A void met in the rest of a receipt counted ahead
/// has the whole journal read again, every void then known before its
/// checkout.
class period_reader {
 public:
  period_reader();
  period_reader(const period_reader&) = delete;
  period_reader& operator=(const period_reader&) = delete;
  period_reader(period_reader&&) = delete;
  period_reader& operator=(period_reader&&) = delete;
  ~period_reader();

  /// The reader of the journal, to read ahead before the write step.
  journal_reader& journal();

  /// In the write step: reads the rest of the journal and decides the close,
  /// or why it is refused.
  [[nodiscard]] decision decide(const std::optional<std::string>& reason);

 private:
  class impl;
  std::unique_ptr<impl> impl_;
};

/// Closes the period since the last close, with the clerk's words if given.
/// Returns the exit status: 0 when the close is made (also over a period of
/// no lines, which it says), 1 when it is refused (a line of the period that
/// does not read) or the files could not be read or written.
int close_period(const std::optional<std::string>& reason, std::ostream& out, std::ostream& err);

}  // namespace report
