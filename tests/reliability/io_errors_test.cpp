// Each call the program makes on its data files is made to fail in turn, one
// per run (ENOSPC for a write or an fsync, EIO for a rename or an unlink,
// EACCES for an open), and then the disk is made to fill up at each write.
// After every run: the program went on to the main menu and quit on Q, every
// data file holds all it held before (and whole records only), and what the
// clerk was told, and a correction's status, is what the books hold: a
// change not stored as a clean run stores it was said to have failed; one
// stored was not, and was said to stand unconfirmed when it does.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <iostream>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "journal_agreement.h"
#include "program_run.h"
#include "scenarios.h"

namespace reliability {
namespace {

/// What the screens say, and what a correction says, when a file fails them.
constexpr std::array<std::string_view, 3> error_lines{"Error writing the file", "Error opening the file",
                                                      "nothing was changed"};

bool shows_error(const std::string& output) {
  return std::any_of(error_lines.begin(), error_lines.end(),
                     [&](std::string_view line) { return output.find(line) != std::string::npos; });
}

/// What the screens and the corrections say of a change that failed: nothing of it was stored.
constexpr std::array<std::string_view, 2> not_stored_lines{"Error writing the file", "nothing was changed"};

/// What they say of a change that stands but that the disk did not confirm.
constexpr std::array<std::string_view, 2> unconfirmed_lines{"do not enter it again", "do not make it again"};

bool shows_any(const std::string& output, const auto& lines) {
  return std::any_of(lines.begin(), lines.end(),
                     [&](std::string_view line) { return output.find(line) != std::string::npos; });
}

/// Everything the clerk was told that the books after the run belie: a
/// change in place told as failed, one not in place told as stored, and a
/// correction's status that says otherwise than its books.
std::string told_against_books(bool has_args, bool made, bool unchanged, const run_result& run) {
  std::string wrong;
  const bool not_stored = shows_any(run.output, not_stored_lines);
  const bool unconfirmed = shows_any(run.output, unconfirmed_lines);
  if (made && not_stored) wrong += "the change is in the books, yet the clerk was told it failed; ";
  // A change in the books whose run had a sync fail (or the open of the
  // folder for its sync) was made before that sync: it is not confirmed.
  const bool sync_failed =
      run.report.find(" fsync ") != std::string::npos || run.report.find(" open .") != std::string::npos;
  if (made && sync_failed && !unconfirmed) {
    wrong += "the change is in the books after a failed sync, and the clerk was not told it is unconfirmed; ";
  }
  if (!made && unconfirmed) wrong += "the change is not in the books, yet the clerk was told it stands; ";
  if (has_args && run.status) {
    if (made && *run.status != 0 && *run.status != 3) {
      wrong += "the change is in the books, and the status is " + std::to_string(*run.status) + "; ";
    }
    if (made && (*run.status == 3) != unconfirmed) wrong += "status 3 goes with the unconfirmed line alone; ";
    if (unchanged && *run.status != 1) {
      wrong += "nothing was changed, and the status is " + std::to_string(*run.status) + "; ";
    }
  }
  return wrong;
}

/// What one operation's screen showed, beyond the files: "" when the run
/// under a fault agrees with the clean run, else what differs.
using output_check =
    std::function<std::string(const snapshot& after, const run_result& run, const run_result& clean)>;

/// One operation of the clerk's, and the states its files may be left in.
struct operation {
  std::string name;
  std::string input;
  snapshot before;
  /// For each data file, every content it may hold after a failed call;
  /// empty: it must be left as it was.
  std::array<std::vector<std::optional<std::string>>, data_files.size()> allowed;
  output_check check_output;
  /// The command-line words: none for the menu, whose run ends with status
  /// 1 on Q; a correction ends 0 when done, 1 when it failed and 3 when it
  /// stands unconfirmed.
  std::vector<std::string> args = {};
};

/// gtest names a failing case by the operation, not its bytes.
[[maybe_unused]] void PrintTo(const operation& op, std::ostream* out) { *out << op.name; }

std::string line_with(const std::string& output, std::string_view start) {
  const auto at = output.rfind(start);
  if (at == std::string::npos) return "";
  return output.substr(at, output.find('\n', at) - at);
}

bool holds_room(const std::optional<std::string>& guests, std::int32_t room) {
  if (!guests) return false;
  const std::string start = std::to_string(room) + " ";
  return guests->starts_with(start) || guests->find("\n" + start) != std::string::npos;
}

/// A paid room whose record is gone must have been on the bill; a bill whose
/// total differs from the clean one must carry an error line.
std::string check_bill(const snapshot& after, const run_result& run, const run_result& clean) {
  const auto& guests = after[index_of("information.txt")];
  std::string wrong;
  for (const auto room : paid_rooms) {
    const bool removed = !holds_room(guests, room);
    const bool billed =
        run.output.find("The room " + std::to_string(room) + " is empty.") == std::string::npos;
    if (removed && !billed) wrong += "room " + std::to_string(room) + " removed but shown as empty; ";
  }
  const auto total = line_with(run.output, "Total : ");
  if (total != line_with(clean.output, "Total : ") && !shows_error(run.output)) {
    wrong += "the bill shows \"" + total + "\" instead of \"" + line_with(clean.output, "Total : ") +
             "\" without an error line; ";
  }
  return wrong;
}

std::vector<operation> operations() {
  std::vector<operation> ops;
  const auto info = index_of("information.txt");
  const auto accounts = index_of("accounting.txt");
  const auto shipping = index_of("shipping.txt");
  const auto party = index_of("party.txt");
  {
    operation booking{"Booking", std::string(booking_input), {}, {}, {}};
    booking.before[info] = guests_before;
    booking.before[party] = party_before;
    booking.allowed[info] = {guests_before, guests_before + booked_guest};
    ops.push_back(booking);
  }
  {
    operation bill{"Bill", bill_input(), {}, {}, check_bill};
    bill.before[info] = bill_states().front();
    // A room whose lookup failed is not charged: the others go without it.
    for (const auto& s : bill_partial_states()) bill.allowed[info].emplace_back(s);
    ops.push_back(bill);
  }
  {
    operation entry{"AccountingEntry", std::string(accounting_input), {}, {}, {}};
    entry.before[accounts] = payroll_before;
    entry.allowed[accounts] = {payroll_before, payroll_after};
    ops.push_back(entry);
  }
  {
    operation charge{"ShippingCharge", std::string(shipping_input), {}, {}, {}};
    charge.before[shipping] = charges_before;
    charge.allowed[shipping] = {charges_before, charges_before + new_charge};
    ops.push_back(charge);
  }
  {
    // The first change of a folder without a journal: its opening lines too.
    const std::string kept = lines({"101 Olga Lund Oslo 5551 S 120 2", "130 Ida Moe Hamar 5553 S 99.5 4"});
    operation cancel{"CancelRoom", "", {}, {}, {}, {"cancel", "room", "205", "--reason", "wrong room"}};
    cancel.before[info] = guests_before;
    cancel.before[party] = party_before;
    cancel.allowed[info] = {guests_before, kept};
    ops.push_back(cancel);
  }
  {
    operation cancel{"CancelSalon", "", {}, {}, {}, {"cancel", "salon", "12/06", "--reason", "party off"}};
    cancel.before[party] = lines({"3 50 12/06", "4 60 13/06"});
    cancel.allowed[party] = {cancel.before[party], lines({"4 60 13/06"})};
    ops.push_back(cancel);
  }
  {
    operation reverse{"ReverseCharge", "", {}, {}, {}, {"reverse", "charge", "2", "--reason", "parcel lost"}};
    reverse.before[shipping] = charges_before;
    reverse.allowed[shipping] = {charges_before, charges_before + "Shipper -100 -110\n"};
    ops.push_back(reverse);
  }
  {
    // Totals whose sum is not their stored form: 12.8 + 0.8 is 13.600000000000001.
    operation entry{"AccountingEntryInexact", "a\nS\n0.5\n\n\nq\n", {}, {}, {}};
    entry.before[accounts] = lines({"S 8 12.8 51.2"});
    entry.allowed[accounts] = {entry.before[accounts], lines({"S 8.5 13.6 54.4"})};
    ops.push_back(entry);
  }
  {
    // 12.8 - 3.2 is 9.600000000000001.
    operation correct{
        "CorrectPayrollInexact", "", {}, {}, {}, {"correct", "payroll", "S", "-2", "--reason", "x"}};
    correct.before[accounts] = lines({"S 8 12.8 51.2"});
    correct.allowed[accounts] = {correct.before[accounts], lines({"S 6 9.6 38.4"})};
    ops.push_back(correct);
  }
  {
    operation correct{
        "CorrectPayroll", "", {}, {}, {}, {"correct", "payroll", "S", "-5", "--reason", "typed twice"}};
    correct.before[accounts] = payroll_before;
    correct.allowed[accounts] = {payroll_before, lines({"C 8 10.8 43.2", "M 5 10 40", "S 5 8 32"})};
    ops.push_back(correct);
  }
  return ops;
}

std::string shown(const std::optional<std::string>& content) {
  if (!content) return "(missing)";
  return content->size() > 300 ? content->substr(0, 300) + "..." : *content;
}

/// Everything wrong with one run under a fault; "" when it was handled.
std::string judge(const operation& op, const work_dir& dir, const run_result& run, const run_result& clean,
                  const snapshot& clean_after) {
  std::string wrong;
  if (!op.args.empty()) {
    if (!run.status.has_value() || *run.status < 0 || *run.status > 3 || *run.status == 2) {
      wrong += "the correction did not end with status 0, 1 or 3 (" +
               (run.status ? std::to_string(*run.status) : std::string("killed")) + "); ";
    }
    if (run.status == 1 && !shows_error(run.output)) wrong += "status 1 and no error line; ";
  } else if (run.status != 1) {
    wrong += "did not go back to the main menu and quit on Q (status " +
             (run.status ? std::to_string(*run.status) : std::string("killed")) + "); ";
  }
  const snapshot after = take_snapshot(dir);
  for (std::size_t i = 0; i < data_files.size(); ++i) {
    const auto& allowed = op.allowed[i].empty() ? std::vector{op.before[i]} : op.allowed[i];
    if (std::find(allowed.begin(), allowed.end(), after[i]) == allowed.end()) {
      wrong += std::string(data_files[i]) + " holds no whole state:\n" + shown(after[i]) + "\n";
    }
  }
  if (after != clean_after && !shows_error(run.output)) {
    wrong += "not stored as a clean run stores it, and no error line; ";
  }
  wrong += told_against_books(!op.args.empty(), after == clean_after, after == op.before, run);
  if (op.check_output) wrong += op.check_output(after, run, clean);
  wrong += journal_disagreement(dir, op.before);
  return wrong;
}

/// Runs `op` with the shim in mode `how` at call `at`, with `shim_env` besides.
run_result run_faulted(const work_dir& dir, const operation& op, fault how, long at,
                       const std::vector<std::string>& shim_env) {
  // The report goes where run_with reads the shim's report from.
  std::vector<std::string> env{std::string("HOTEL_FAULT_MODE=") + (how == fault::full ? "full" : "fail"),
                               "HOTEL_FAULT_AT=" + std::to_string(at),
                               "HOTEL_FAULT_REPORT=" + (dir.path() / ".report").string()};
  env.insert(env.end(), shim_env.begin(), shim_env.end());
  return run_with(dir, op.input, op.args, env);
}

class IoErrors : public ::testing::TestWithParam<operation> {
 protected:
  /// Runs the operation once with `how` at each k from 1 until the shim
  /// reports no call of that number, and judges every run.
  /// `shim_env`, when given, adds to the shim's settings; `settled`, when
  /// true, has a step of a copy without faults (the check) settle what each
  /// run left before the books are judged.
  void sweep(fault how, std::string_view figure, const std::vector<std::string>& shim_env = {},
             bool settled = false) {
    const operation& op = GetParam();
    work_dir dir;
    seed(dir, op.before);
    const auto clean = run_program(dir, op.input, fault::none, 0, op.args);
    ASSERT_EQ(clean.status, op.args.empty() ? 1 : 0) << clean.output;
    ASSERT_FALSE(shows_error(clean.output)) << clean.output;
    const snapshot clean_after = take_snapshot(dir);
    ASSERT_NE(clean_after, op.before) << "a clean run must store something";

    long injected = 0;
    long handled = 0;
    for (long k = 1;; ++k) {
      seed(dir, op.before);
      const auto run = shim_env.empty() ? run_program(dir, op.input, how, k, op.args)
                                        : run_faulted(dir, op, how, k, shim_env);
      if (run.report.empty()) break;
      ++injected;
      if (settled) static_cast<void>(run_with(dir, "", {"check"}, {}));
      const auto wrong = judge(op, dir, run, clean, clean_after);
      if (wrong.empty()) {
        ++handled;
      } else {
        ADD_FAILURE() << op.name << ", " << figure << " at call " << run.report << wrong << "\noutput tail:\n"
                      << run.output.substr(run.output.size() > 600 ? run.output.size() - 600 : 0);
      }
    }
    std::cout << op.name << ": " << figure << " injected: " << injected << ", handled: " << handled << '\n';
    RecordProperty(std::string(figure) + " injected", static_cast<int>(injected));
    RecordProperty(std::string(figure) + " handled", static_cast<int>(handled));
    EXPECT_GT(injected, 0);
    EXPECT_EQ(handled, injected);
  }
};

TEST_P(IoErrors, EachFailedCallIsReportedAndNothingStoredIsLost) { sweep(fault::fail, "failed calls"); }

// With the journal's cuts failing too, a failed append cannot be taken back:
// the change is left under way for the next step, which cuts a line cut
// short or finishes a whole one; what the clerk was told is what that step
// settles it to.
TEST_P(IoErrors, AJournalThatCannotBeCutBackIsLeftForTheNextStep) {
  sweep(fault::fail, "failed calls, the journal not cut back", {"HOTEL_FAULT_CUT_FAILS=journal.txt"}, true);
}

TEST_P(IoErrors, DiskFillingUpAtEachWriteLeavesWholeRecords) { sweep(fault::full, "disk-full points"); }

// The salon books an evening only over a conflict pass that read party.txt
// through: whichever call fails, an evening already booked is not booked
// again, and the screen says why nothing was stored.
TEST(SalonConflict, NoFailedCallBooksAnEveningTwice) {
  const std::string booked = "3 50 12/06\n";
  constexpr std::string_view input = "r\nc\n4\n50\n12/06\nk\nn\nq\n";
  constexpr std::string_view conflict = "The party time is conflicted.";
  work_dir dir;
  dir.write("party.txt", booked);
  const auto clean = run_program(dir, input);
  ASSERT_EQ(clean.status, 1) << clean.output;
  ASSERT_NE(clean.output.find(conflict), std::string::npos) << clean.output;
  ASSERT_EQ(dir.read("party.txt"), booked);

  long injected = 0;
  for (long k = 1;; ++k) {
    dir.clear();
    dir.write("party.txt", booked);
    const auto run = run_program(dir, input, fault::fail, k);
    if (run.report.empty()) break;
    ++injected;
    EXPECT_EQ(run.status, 1) << "call " << run.report << run.output;
    EXPECT_EQ(dir.read("party.txt"), booked) << "call " << run.report << run.output;
    EXPECT_TRUE(run.output.find(conflict) != std::string::npos || shows_error(run.output))
        << "call " << run.report << run.output;
  }
  EXPECT_GT(injected, 0);
}

// A close changes the journal alone: whichever call fails, the journal holds
// one close or none, as the clerk was told, and the close made again after
// it takes the next number.
struct close_sweep {
  std::string name;
  fault how;
  std::vector<std::string> shim_env;
  bool settled;  ///< a step of a copy without faults settles what the run left
};

class CloseIoErrors : public ::testing::TestWithParam<close_sweep> {};

/// The number of close lines in `journal`.
std::size_t closes_in(const std::optional<std::string>& journal) {
  std::size_t count = 0;
  for (std::size_t at = 0; journal && (at = journal->find(" close ", at)) != std::string::npos; ++at) ++count;
  return count;
}

TEST_P(CloseIoErrors, EachFailedCallLeavesOneCloseOrNoneAsTold) {
  const close_sweep& c = GetParam();
  const std::string paid =
      "2026-12-24T10:00:00+01:00 ann pts/1 booking 301 Di Eve Nice 778 D 100 2\n"
      "2026-12-24T11:00:00+01:00 ann pts/1 checkout 1 1 301 Di Eve Nice 778 D 100 2 200 0 30 10 240\n";
  snapshot before;
  before[index_of("information.txt")] = guests_before;
  const operation op{"Close", "", before, {}, {}, {"close", "--reason", "end of day"}};
  work_dir dir;
  long injected = 0;
  for (long k = 1;; ++k) {
    seed(dir, before);
    dir.write("journal.txt", paid);
    const auto run = c.shim_env.empty() ? run_program(dir, "", c.how, k, op.args)
                                        : run_faulted(dir, op, c.how, k, c.shim_env);
    if (run.report.empty()) break;
    ++injected;
    if (c.settled) static_cast<void>(run_with(dir, "", {"check"}, {}));
    const std::size_t made = closes_in(dir.read("journal.txt"));
    std::string wrong = made > 1 ? "more than one close; " : "";
    if (!run.status || (*run.status != 0 && *run.status != 1 && *run.status != 3)) {
      wrong += "the close did not end with status 0, 1 or 3; ";
    }
    wrong += told_against_books(true, made == 1, made == 0, run);
    if ((run.output.find("Close 1: ") != std::string::npos) != (made == 1)) {
      wrong +=
          made == 1 ? "the close is in the journal, yet not said; " : "the close was said, yet not made; ";
    }
    if (take_snapshot(dir) != before) wrong += "a data file changed; ";
    wrong += journal_disagreement(dir, before);
    // The next close takes the number after the ones the journal holds.
    const auto again = run_with(dir, "", {"close"}, {});
    const std::string next = "Close " + std::to_string(made + 1) + ": ";
    if (again.status != 0 || again.output.find(next) == std::string::npos) {
      wrong += "the next close is not \"" + next + "\": " + again.output;
    }
    EXPECT_EQ(wrong, "") << "call " << run.report << "\noutput:\n" << run.output;
  }
  std::cout << "Close, " << c.name << ": injected " << injected << '\n';
  EXPECT_GT(injected, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Faults, CloseIoErrors,
    ::testing::Values(close_sweep{"FailedCalls", fault::fail, {}, false},
                      close_sweep{
                          "JournalNotCutBack", fault::fail, {"HOTEL_FAULT_CUT_FAILS=journal.txt"}, true},
                      close_sweep{"DiskFull", fault::full, {}, false}),
    [](const ::testing::TestParamInfo<close_sweep>& param) { return param.param.name; });

INSTANTIATE_TEST_SUITE_P(Operations, IoErrors, ::testing::ValuesIn(operations()),
                         [](const ::testing::TestParamInfo<operation>& param) { return param.param.name; });

}  // namespace
}  // namespace reliability
