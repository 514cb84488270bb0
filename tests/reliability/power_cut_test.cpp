// A power cut at every step of each kind of change. The change runs once
// with every step on the disk traced; the disk model then rebuilds the states
// a cut after each step can leave (everything unsynced lost, everything kept,
// and a sample between), and the program is started on each. It must settle
// what it finds so that the journal and the data files agree, a change the
// screen had told done is there, the receipts run in turn, and the check
// command finds every file whole.
//
// Then the same sweep with one sync left out at a time: each sync must be
// needed, so each such sweep must find a state that goes wrong.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdint>
#include <iostream>
#include <map>
#include <optional>
#include <ostream>
#include <random>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "disk_model.h"
#include "journal_agreement.h"
#include "program_run.h"
#include "scenarios.h"
#include "scoped_temp_dir.h"

namespace reliability {
namespace {

/// The files the program keeps in its folder, scratch and journal included
/// (not the lock file, which holds nothing).
constexpr std::array<std::string_view, 7> kept_names{"information.txt", "rooms.txt", "accounting.txt",
                                                     "shipping.txt",    "party.txt", "journal.txt",
                                                     "journal.pending"};

/// The states drawn between the two extremes at each cut.
constexpr int samples_per_cut = 16;

disk_start read_start(const work_dir& dir) {
  disk_start start;
  for (const auto name : kept_names) {
    const auto path = dir.path() / name;
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) continue;
    start.files[std::string(name)] = dir.read(name).value_or("");
    start.inodes[std::string(name)] = static_cast<std::uint64_t>(info.st_ino);
  }
  return start;
}

void lay_out(const work_dir& dir, const disk_state& state) {
  dir.clear();
  for (const auto& [name, content] : state) dir.write(name, content);
}

std::string shown(const disk_state& state) {
  std::string text;
  for (const auto& [name, content] : state) {
    text += "  " + name + ": " + (content.size() > 300 ? content.substr(0, 300) + "..." : content) + "\n";
  }
  return text;
}

/// One kind of change and how the screen tells it done.
struct power_case {
  std::string name;
  std::string input;
  snapshot seeded;
  std::string done_text;  ///< what the screen shows once the change is done
  int done_occurrence = 1;
  /// Run after the settled state is checked, then checked again; "" for none.
  std::string again;
  /// Run cleanly before the traced run: the folder in use has a journal.
  std::string prelude;
  /// The syncs (from 1, in the order made) that no state a cut leaves needs,
  /// as found: each is checked to be so, so that the list stays true.
  std::vector<std::size_t> spare_syncs;
  /// The command-line words: none for the menu, whose run ends with status 1
  /// on Q; a correction ends with status 0.
  std::vector<std::string> args = {};
  /// What journal.txt holds once the change is told done; "" when the data
  /// files show the change (a credit note changes none).
  std::string journal_holds = {};
  /// The journal line (from 1) that a hand edit changes after the prelude,
  /// for the reseal to acknowledge; 0 for none.
  std::int64_t edited_line = 0;
};

/// The journal with the time of line `number` put a year back, as a hand
/// edit would: the line still reads, and its hash no longer follows.
std::string edited(std::string journal, std::int64_t number) {
  std::size_t at = 0;
  for (std::int64_t n = 1; n < number; ++n) at = journal.find('\n', at) + 1;
  journal[at + 3] = journal[at + 3] == '0' ? '9' : static_cast<char>(journal[at + 3] - 1);
  return journal;
}

/// True when the check's output names the break of the hand-edited line and
/// nothing else: the reseal was not made yet.
bool only_the_edit(const std::string& output, std::int64_t number) {
  const std::string named = "journal.txt line " + std::to_string(number) + ": the chain breaks here";
  std::size_t found = 0;
  for (std::size_t at = 0; at < output.size();) {
    const std::size_t end = std::min(output.find('\n', at), output.size());
    const std::string line = output.substr(at, end - at);
    at = end + 1;
    if (line.empty() || line.starts_with("note: ")) continue;
    if (!line.starts_with(named)) return false;
    ++found;
  }
  return found == 1;
}

int done_status(const power_case& c) { return c.args.empty() ? 1 : 0; }

[[maybe_unused]] void PrintTo(const power_case& c, std::ostream* out) { *out << c.name; }

snapshot seeded_with(std::string_view file, const std::string& content) {
  snapshot s;
  s[index_of(file)] = content;
  return s;
}

std::vector<power_case> power_cases() {
  snapshot booking_seed = seeded_with("information.txt", guests_before);
  booking_seed[index_of("party.txt")] = party_before;
  // A folder in use: a charge made before, so journal.txt and journal.pending
  // are there, as for every change but a folder's first.
  const std::string in_use(shipping_input);
  const std::string done_key = "Press any key to return main menu.";
  return {
      {"Booking", std::string(booking_input), booking_seed, "The Reservation Is Finished", 1, "", in_use, {}},
      // Salon, a 3-hour party at 50 an hour on a free date.
      {"Salon",
       "r\nC\n3\n50\n15/07\n\nn\nq\n",
       booking_seed,
       "Press any key to continue.",
       1,
       "",
       in_use,
       {}},
      // The bill says nothing once the rooms are removed: the main menu comes
      // back. The next bill, of one more room, must take the receipt after
      // the one the settled journal holds.
      {"Checkout",
       bill_input(),
       seeded_with("information.txt", lines(fifty_guests())),
       "Enter your choose: ",
       2,
       "b\n1\n130\n\nq\n",
       in_use,
       {}},
      {"Payroll",
       std::string(accounting_input),
       seeded_with("accounting.txt", payroll_before),
       done_key,
       1,
       "",
       in_use,
       {}},
      {"Charge",
       std::string(shipping_input),
       seeded_with("shipping.txt", charges_before),
       done_key,
       1,
       "",
       in_use,
       {}},
      // Data files kept before the journal was: the change creates
      // journal.pending and journal.txt. The folder's sync once journal.txt is
      // created is spare here: the screen then creates party.txt, whose
      // folder sync keeps both names before its screen, the one that says
      // the booking is done, is written out.
      {"FirstBookingWithoutAJournal",
       std::string(booking_input),
       booking_seed,
       "The Reservation Is Finished",
       1,
       "",
       "",
       {4}},
      {"FirstBookingInAnEmptyFolder",
       std::string(booking_input),
       snapshot{},
       "The Reservation Is Finished",
       1,
       "",
       "",
       {4}},
      {"CancelRoom",
       "",
       booking_seed,
       "is cancelled",
       1,
       "",
       in_use,
       {},
       {"cancel", "room", "205", "--reason", "x"}},
      // The journal's first change writes the opening lines of the records
      // stored, in the same append as its own line. The folder's sync once
      // journal.txt is created is spare here: a rewrite syncs the folder
      // after its rename, before anything relies on the journal's name, and
      // the rename is what a cut may otherwise keep.
      {"CancelRoomOpeningTheJournal",
       "",
       booking_seed,
       "is cancelled",
       1,
       "",
       "",
       {4},
       {"cancel", "room", "205", "--reason", "x"}},
      {"CancelSalon",
       "",
       booking_seed,
       "is cancelled",
       1,
       "",
       in_use,
       {},
       {"cancel", "salon", "12/06", "--reason", "x"}},
      // The bill before pays room 101: the credit note refunds its receipt.
      {"Refund",
       "",
       booking_seed,
       "refunds receipt 1",
       1,
       "",
       "b\n1\n101\n\nq\n",
       {},
       {"refund", "1", "--reason", "x"},
       " refund 2 1 1 101 Olga Lund Oslo 5551 S 120 2 "},
      {"ReverseCharge",
       "",
       seeded_with("shipping.txt", charges_before),
       "is reversed",
       1,
       "",
       in_use,
       {},
       {"reverse", "charge", "2", "--reason", "x"}},
      {"CorrectPayroll",
       "",
       seeded_with("accounting.txt", payroll_before),
       "its totals are now",
       1,
       "",
       in_use,
       {},
       {"correct", "payroll", "S", "-5", "--reason", "x"}},
      // The owner changed the prelude's charge line by hand: the reseal
      // acknowledges its break, and the chain goes on from there.
      {"Reseal",
       "",
       seeded_with("shipping.txt", charges_before),
       "is resealed",
       1,
       "",
       in_use,
       {},
       {"reseal", "--reason", "x"},
       " reseal 2 ",
       2},
      // The bill before takes receipt 1, after the journal's `chain` line and
      // its opening lines: the close's line is all of its change.
      {"Close",
       "",
       booking_seed,
       "Print it with: hotel report close 1",
       1,
       "",
       "b\n1\n101\n\nq\n",
       {},
       {"close", "--reason", "x"},
       " close 1 1 6 1 1 "},
  };
}

/// A traced clean run of a case.
struct traced_run {
  disk_start start;
  power_trace trace;
  snapshot before;  ///< the data files the traced run started from
  snapshot end;
  std::optional<std::size_t> done_at;  ///< the steps made before the screen told it done
  std::string output;
  std::optional<int> status;
  std::string agreement;  ///< journal_disagreement of the run's end
  disk_state end_files;   ///< the folder at the run's end
};

traced_run run_traced(const power_case& c, const std::vector<std::string>& settings) {
  const support::scoped_temp_dir trace_dir("hotel-trace-");
  const auto trace_file = trace_dir.path() / "trace";
  work_dir dir;
  seed(dir, c.seeded);
  traced_run run;
  if (!c.prelude.empty()) static_cast<void>(run_program(dir, c.prelude));
  if (c.edited_line != 0)
    dir.write("journal.txt", edited(dir.read("journal.txt").value_or(""), c.edited_line));
  run.before = take_snapshot(dir);
  run.start = read_start(dir);
  std::vector<std::string> env{"HOTEL_FAULT_TRACE=" + trace_file.string()};
  env.insert(env.end(), settings.begin(), settings.end());
  const auto result = run_with(dir, c.input, c.args, env);
  run.status = result.status;
  run.output = result.output;
  run.trace = read_trace(trace_file);
  run.end = take_snapshot(dir);
  run.agreement = journal_disagreement(dir, c.seeded, c.edited_line);
  run.end_files = read_start(dir).files;
  // A command's output goes through stdio, which the trace does not see: it
  // says done after its last step on the disk, once its change is committed.
  if (c.args.empty()) {
    run.done_at = run.trace.ops_before_shown(c.done_text, c.done_occurrence);
  } else if (run.output.find(c.done_text) != std::string::npos) {
    run.done_at = run.trace.ops.size();
  }
  return run;
}

/// A file created empty holds no record, as a missing one.
bool same_records(const snapshot& a, const snapshot& b) {
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (a[i].value_or("") != b[i].value_or("")) return false;
  }
  return true;
}

/// What is wrong with the folder in `dir` once the program has started on
/// it; "" when nothing is.
std::string settled_wrong(const work_dir& dir, const power_case& c, const traced_run& clean, bool told_done) {
  const auto started = run_program(dir, "q\n");
  if (started.status != 1) return "the program did not start and quit normally:\n" + started.output;
  // Missing, empty or marked done, journal.pending holds no change under way.
  if (const auto intent = dir.read("journal.pending");
      intent && !intent->empty() && !intent->ends_with(" D\n")) {
    return "journal.pending left under way";
  }
  if (auto wrong = journal_disagreement(dir, c.seeded, c.edited_line); !wrong.empty()) return wrong;
  const snapshot now = take_snapshot(dir);
  if (!same_records(now, clean.end) && (told_done || !same_records(now, clean.before))) {
    return told_done ? "a change the screen told done is missing" : "the data files hold half a change";
  }
  if (told_done && !c.journal_holds.empty() &&
      dir.read("journal.txt").value_or("").find(c.journal_holds) == std::string::npos) {
    return "a change told done is missing from journal.txt";
  }
  const auto checked = run_with(dir, "", {"check"}, {});
  // A hand edit that no reseal acknowledged yet is the check's one finding.
  const bool edit_left = c.edited_line != 0 && !told_done && only_the_edit(checked.output, c.edited_line);
  if (checked.status != 0 && !edit_left) return "hotel check is not clean:\n" + checked.output;
  if (!c.again.empty()) {
    const auto again = run_program(dir, c.again);
    if (again.status != 1) return "the next change did not end normally:\n" + again.output;
    if (auto wrong = journal_disagreement(dir, c.seeded, c.edited_line); !wrong.empty()) {
      return "after the next change: " + wrong;
    }
  }
  return "";
}

/// The tally of one sweep.
struct sweep_tally {
  std::size_t cuts = 0;
  std::size_t states = 0;  ///< distinct states checked
  std::vector<std::string> faults;
};

/// Checks every state a cut can leave of the traced run `run` of `c`; stops
/// at the first wrong one when `first_only`.
sweep_tally sweep(const power_case& c, const traced_run& clean, const traced_run& run, bool first_only) {
  sweep_tally tally;
  const disk_model model(run.start, run.trace.ops);
  std::mt19937 random(20240611U);
  // Each distinct state once, again only when it must now hold the change.
  std::map<disk_state, bool> checked;
  work_dir dir;
  for (std::size_t k = 0; k <= model.size(); ++k) {
    ++tally.cuts;
    const bool told_done = run.done_at && k >= *run.done_at;
    for (const auto& state : model.states_after(k, samples_per_cut, random)) {
      const auto seen = checked.find(state);
      if (seen != checked.end() && (seen->second || !told_done)) continue;
      checked[state] = told_done;
      ++tally.states;
      lay_out(dir, state);
      if (auto wrong = settled_wrong(dir, c, clean, told_done); !wrong.empty()) {
        tally.faults.push_back("cut after step " + std::to_string(k) + " of " + std::to_string(model.size()) +
                               (told_done ? " (told done)" : "") + ": " + wrong + "\nthe disk held:\n" +
                               shown(state));
        if (first_only) return tally;
      }
    }
  }
  return tally;
}

std::size_t syncs_in(const power_trace& trace) {
  std::size_t syncs = 0;
  for (const auto& op : trace.ops) {
    syncs += op.what == disk_op::kind::sync || op.what == disk_op::kind::folder_sync ? 1U : 0U;
  }
  return syncs;
}

std::string sync_name(const power_trace& trace, std::size_t n) {
  for (const auto& op : trace.ops) {
    if (op.what == disk_op::kind::folder_sync || op.what == disk_op::kind::sync) {
      if (--n == 0) return op.what == disk_op::kind::sync ? op.name : "the folder";
    }
  }
  return "?";
}

class PowerCut : public ::testing::TestWithParam<power_case> {};

TEST_P(PowerCut, EveryStateACutLeavesSettlesToBothOrNeither) {
  const power_case& c = GetParam();
  const auto began = std::chrono::steady_clock::now();
  const traced_run clean = run_traced(c, {});
  ASSERT_EQ(clean.status, done_status(c)) << clean.output;
  if (c.journal_holds.empty()) {
    ASSERT_FALSE(same_records(clean.end, clean.before)) << "a clean run must make the change";
  }
  ASSERT_EQ(clean.agreement, "");
  ASSERT_TRUE(clean.done_at) << "the screen never showed \"" << c.done_text << "\"";
  // The trace misses nothing: replayed whole, it gives the folder the run left.
  std::mt19937 unused;
  EXPECT_EQ(disk_model(clean.start, clean.trace.ops).states_after(clean.trace.ops.size(), 0, unused).at(1),
            clean.end_files);
  const sweep_tally tally = sweep(c, clean, clean, false);
  const auto seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
  std::cout << c.name << ": steps " << clean.trace.ops.size() << ", syncs " << syncs_in(clean.trace)
            << ", told done after step " << *clean.done_at << ", cuts " << tally.cuts << ", states checked "
            << tally.states << ", wrong " << tally.faults.size() << ", " << seconds << " s\n";
  ::testing::Test::RecordProperty(c.name + " states checked", static_cast<int>(tally.states));
  ::testing::Test::RecordProperty(c.name + " syncs", static_cast<int>(syncs_in(clean.trace)));
  constexpr std::size_t most_shown = 5;
  for (std::size_t i = 0; i < tally.faults.size() && i < most_shown; ++i) ADD_FAILURE() << tally.faults[i];
  EXPECT_TRUE(tally.faults.empty()) << tally.faults.size() << " of " << tally.states << " states go wrong";
}

TEST_P(PowerCut, EachSyncLeftOutLeavesAStateThatGoesWrong) {
  const power_case& c = GetParam();
  const traced_run clean = run_traced(c, {});
  ASSERT_EQ(clean.status, done_status(c)) << clean.output;
  const std::size_t syncs = syncs_in(clean.trace);
  EXPECT_GT(syncs, 0U) << "a change is on the disk only once something is synced";
  for (std::size_t n = 1; n <= syncs; ++n) {
    const traced_run without = run_traced(c, {"HOTEL_FAULT_DROP_SYNC=" + std::to_string(n)});
    ASSERT_EQ(without.status, done_status(c)) << without.output;
    ASSERT_EQ(without.trace.dropped.size(), 1U) << "sync " << n << " was not left out";
    const sweep_tally tally = sweep(c, clean, without, true);
    std::cout << c.name << ": without sync " << n << " of " << syncs << " (" << sync_name(clean.trace, n)
              << "): " << (tally.faults.empty() ? "nothing goes wrong" : "caught") << '\n';
    const bool spare = std::find(c.spare_syncs.begin(), c.spare_syncs.end(), n) != c.spare_syncs.end();
    EXPECT_EQ(tally.faults.empty(), spare)
        << "sync " << n << " of " << syncs << " (" << sync_name(clean.trace, n) << ") "
        << (spare ? "is listed as spare, yet a state needs it:\n" +
                        (tally.faults.empty() ? "" : tally.faults[0])
                  : std::string("can be left out and no state goes wrong"));
  }
}

INSTANTIATE_TEST_SUITE_P(Changes, PowerCut, ::testing::ValuesIn(power_cases()),
                         [](const ::testing::TestParamInfo<power_case>& param) { return param.param.name; });

}  // namespace
}  // namespace reliability
