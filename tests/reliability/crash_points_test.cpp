// The process is ended at every call the program makes on its data files and
// its journal, one crash point per run, and the files are checked after each
// crash: each holds one whole state that a clean run passes through, and the
// next run of the program, without faults, settles what the crash left and
// works on it normally, after which the journal and the data files agree.

#include <gtest/gtest.h>

#include <algorithm>
#include <iostream>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "journal_agreement.h"
#include "program_run.h"
#include "scenarios.h"

namespace reliability {
namespace {

/// The tally of one sweep over the crash points.
struct crash_tally {
  long tried = 0;
  long whole = 0;
  std::vector<std::string> faults;

  void print(std::string_view what) const {
    std::cout << what << ": crash points tried: " << tried << ", data whole: " << whole << '\n';
    ::testing::Test::RecordProperty(std::string(what) + " crash points tried", static_cast<int>(tried));
    ::testing::Test::RecordProperty(std::string(what) + " data whole", static_cast<int>(whole));
  }
};

/// Whether journal.pending still holds a change under way: it stays between
/// changes, its last field "D" once the change is done.
bool change_left_under_way(const work_dir& dir) {
  const auto intent = dir.read("journal.pending");
  return intent && !intent->ends_with(" D\n");
}

std::string shown(const std::optional<std::string>& content) {
  if (!content) return "(missing)";
  return content->size() > 400 ? content->substr(0, 400) + "..." : *content;
}

/// Where in `states` the file's content is; nullopt when it is none of them.
std::optional<std::size_t> state_index(const std::optional<std::string>& content,
                                       const std::vector<std::string>& states) {
  if (!content) return std::nullopt;
  const auto found = std::find(states.begin(), states.end(), *content);
  if (found == states.end()) return std::nullopt;
  return static_cast<std::size_t>(found - states.begin());
}

/// The data files other than `file` must not have been touched at all.
std::string others_changed(const work_dir& dir, const snapshot& before, std::string_view file) {
  const snapshot after = take_snapshot(dir);
  std::string changed;
  for (std::size_t i = 0; i < data_files.size(); ++i) {
    if (data_files[i] != file && after[i] != before[i]) changed += std::string(data_files[i]) + " changed; ";
  }
  return changed;
}

/// One operation that changes a data file, and the states it may leave it in.
struct crash_case {
  std::string name;
  std::string figures;  ///< the label of the printed figures
  std::string input;
  snapshot seeded;
  std::string file;  ///< the data file the operation changes
  /// The whole states of `file` a clean run passes through, the seeded one
  /// first and the clean run's end last.
  std::vector<std::string> states;
  std::string again;  ///< the input of the run after the crash
  /// What `file` may hold after that run: it depends on whether the crashed
  /// run's change was journalled, which the agreement check then holds to.
  std::vector<std::string> ends;
  std::string clean_end;  ///< what a clean run must have done
  /// The command-line words of both runs: none for the menu, whose runs end
  /// with status 1 on Q; a correction ends 0 when done and 1 when refused
  /// (as the run after the crash is, when the crashed change was made).
  std::vector<std::string> args = {};
  std::string journal = {};  ///< journal.txt before the run, "" for none
};

/// The folder of a case as each run starts from it.
void seed_case(const work_dir& dir, const crash_case& c) {
  seed(dir, c.seeded);
  if (!c.journal.empty()) dir.write("journal.txt", c.journal);
}

/// Whether `status` ends a run of the case normally.
bool ended_normally(const crash_case& c, std::optional<int> status) {
  if (c.args.empty()) return status == 1;
  // Done, or refused: the crashed run's change was made.
  return status.has_value() && *status >= 0 && *status <= 1;
}

/// gtest names a failing case by the operation, not its bytes.
[[maybe_unused]] void PrintTo(const crash_case& c, std::ostream* out) { *out << c.name; }

snapshot seeded_with(std::string_view file, const std::string& content) {
  snapshot s;
  s[index_of(file)] = content;
  return s;
}

std::vector<crash_case> crash_cases() {
  const auto bill = bill_states();
  snapshot booking_seed = seeded_with("information.txt", guests_before);
  booking_seed[index_of("party.txt")] = party_before;
  // The run after the crash books another room, 103, which nobody holds.
  std::string booking_again(booking_input);
  booking_again.replace(booking_again.find("101\n102\n"), 8, "103\n");
  const std::string guest_103 = "103 Anna Berg Oslo 555 S 150 3\n";
  const std::string guests_without_205 =
      lines({"101 Olga Lund Oslo 5551 S 120 2", "130 Ida Moe Hamar 5553 S 99.5 4"});
  const std::string parties = lines({"3 50 12/06/2026", "4 60 13/06/2026"});
  const std::string reversed = charges_before + "Shipper -100 -110\n";
  const std::string payroll_taken_back = lines({"C 8 10.8 43.2", "M 5 10 40", "S 5 8 32"});
  const std::string payroll_taken_back_twice = lines({"C 8 10.8 43.2", "M 5 10 40", "S 0 0 0"});
  const std::string paid_journal =
      "2026-12-24T10:00:00+01:00 ann pts/1 booking 301 Di Eve Nice 778 D 100 2\n"
      "2026-12-24T11:00:00+01:00 ann pts/1 checkout 1 1 301 Di Eve Nice 778 D 100 2 200 0 30 10 240\n";
  const std::vector<std::string> cancel_room{"cancel", "room", "205", "--reason", "wrong room"};
  const std::vector<std::string> cancel_salon{"cancel", "salon", "12/06/2026", "--reason", "party off"};
  const std::vector<std::string> refund{"refund", "1", "--reason", "charged twice"};
  const std::vector<std::string> reverse{"reverse", "charge", "2", "--reason", "parcel lost"};
  const std::vector<std::string> correct{"correct", "payroll", "S", "-5", "--reason", "typed twice"};
  const std::vector<std::string> close{"close", "--reason", "end of day"};
  return {
      // Each correction is made again after the crash: refused when the
      // crashed one was made, made when it was not. The first change of a
      // folder without a journal also writes its opening lines.
      {"CancelRoom",
       "cancel of 1 of 3 rooms, the journal's first change",
       "",
       booking_seed,
       "information.txt",
       {guests_before, guests_without_205},
       "",
       {guests_without_205},
       "a clean cancel must remove room 205",
       cancel_room},
      {"CancelSalon",
       "cancel of 1 of 2 salon bookings",
       "",
       seeded_with("party.txt", parties),
       "party.txt",
       {parties, lines({"4 60 13/06/2026"})},
       "",
       {lines({"4 60 13/06/2026"})},
       "a clean cancel must remove the salon booking",
       cancel_salon},
      // A credit note changes no data file: the journal's agreement holds it
      // to one credit note at most, in its turn.
      {"Refund",
       "refund of 1 receipt",
       "",
       seeded_with("information.txt", guests_before),
       "information.txt",
       {guests_before},
       "",
       {guests_before},
       "a clean refund must leave the rooms as they are",
       refund,
       paid_journal},
      {"ReverseCharge",
       "reversal of 1 of 3 charges",
       "",
       seeded_with("shipping.txt", charges_before),
       "shipping.txt",
       {charges_before, reversed},
       "",
       {reversed},
       "a clean reversal must append the charge negated",
       reverse},
      {"CorrectPayroll",
       "payroll correction over 3 records",
       "",
       seeded_with("accounting.txt", payroll_before),
       "accounting.txt",
       {payroll_before, payroll_taken_back},
       "",
       {payroll_taken_back, payroll_taken_back_twice},
       "a clean correction must take the hours back",
       correct},
      // The clerk runs the same bill again; rooms already removed are simply
      // not found, and the file ends with all three paid rooms gone.
      {"Bill",
       "bill of 3 rooms over 50 records",
       bill_input(),
       seeded_with("information.txt", bill.front()),
       "information.txt",
       {bill.front(), bill.back()},
       bill_input(),
       {bill.back()},
       "a clean bill must remove the three paid rooms"},
      // The entry made again adds its hours once more to what was stored.
      {"AccountingEntry",
       "accounting entry over 3 records",
       std::string(accounting_input),
       seeded_with("accounting.txt", payroll_before),
       "accounting.txt",
       {payroll_before, payroll_after},
       std::string(accounting_input),
       {payroll_after, payroll_after_two},
       "a clean entry must update the Secretary totals"},
      {"Booking",
       "booking over 3 records",
       std::string(booking_input),
       booking_seed,
       "information.txt",
       {guests_before, guests_before + booked_guest},
       booking_again,
       {guests_before + guest_103, guests_before + booked_guest + guest_103},
       "a clean booking must store room 102"},
      {"ShippingCharge",
       "charge over 3 records",
       std::string(shipping_input),
       seeded_with("shipping.txt", charges_before),
       "shipping.txt",
       {charges_before, charges_before + new_charge},
       std::string(shipping_input),
       {charges_before + new_charge, charges_before + new_charge + new_charge},
       "a clean charge must store it"},
      // A close changes no data file: made again after the crash, it is the
      // first close, or a second of nothing when the crashed one was made.
      {"Close",
       "close of 2 journal lines",
       "",
       seeded_with("information.txt", guests_before),
       "information.txt",
       {guests_before},
       "",
       {guests_before},
       "a clean close must leave the rooms as they are",
       close,
       paid_journal},
  };
}

class CrashPoints : public ::testing::TestWithParam<crash_case> {};

TEST_P(CrashPoints, EveryCrashLeavesTheDataFileWhole) {
  const crash_case& c = GetParam();
  work_dir dir;
  seed_case(dir, c);
  const long calls = count_calls(dir, c.input, c.args);
  ASSERT_EQ(dir.read(c.file), c.states.back()) << c.clean_end;
  ASSERT_EQ(journal_disagreement(dir, c.seeded), "");
  ASSERT_GT(calls, 0);

  crash_tally tally;
  for (long k = 1; k <= calls + 1; ++k) {
    seed_case(dir, c);
    const auto crash = run_program(dir, c.input, fault::crash, k, c.args);
    if (k > calls) {
      // One past the last counted call: the count was complete, nothing crashes.
      EXPECT_TRUE(ended_normally(c, crash.status)) << "crash point " << k << " lies past the count\n"
                                                   << crash.output;
      EXPECT_EQ(crash.report, "");
      break;
    }
    ++tally.tried;
    const std::string at = "crash point " + crash.report;
    if (crash.status != crashed) {
      tally.faults.push_back(at + ": the program did not reach it (status " +
                             std::to_string(crash.status.value_or(-1)) + ")");
      continue;
    }
    const auto content = dir.read(c.file);
    const auto index = state_index(content, c.states);
    if (!index) {
      tally.faults.push_back(at + ": " + c.file + " is no whole state:\n" + shown(content));
      continue;
    }
    if (const auto changed = others_changed(dir, c.seeded, c.file); !changed.empty()) {
      tally.faults.push_back(at + ": " + changed);
      continue;
    }
    const auto again = run_program(dir, c.again, fault::none, 0, c.args);
    const bool pending_left = change_left_under_way(dir);
    if (!ended_normally(c, again.status) || !state_index(dir.read(c.file), c.ends) ||
        dir.exists("rooms.txt") || pending_left) {
      tally.faults.push_back(at + ": the next run did not end normally:\n" + shown(dir.read(c.file)) +
                             (dir.exists("rooms.txt") ? "\n(rooms.txt left behind)" : "") +
                             (pending_left ? "\n(journal.pending left under way)" : ""));
      continue;
    }
    if (const auto wrong = journal_disagreement(dir, c.seeded); !wrong.empty()) {
      tally.faults.push_back(at + ": " + wrong);
      continue;
    }
    ++tally.whole;
  }
  tally.print(c.figures);
  EXPECT_EQ(tally.whole, tally.tried);
  for (const auto& f : tally.faults) ADD_FAILURE() << f;
}

INSTANTIATE_TEST_SUITE_P(Rewrites, CrashPoints, ::testing::ValuesIn(crash_cases()),
                         [](const ::testing::TestParamInfo<crash_case>& param) { return param.param.name; });

}  // namespace
}  // namespace reliability
