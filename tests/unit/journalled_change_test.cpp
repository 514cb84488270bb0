#include "data/books/journalled_change.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <iterator>
#include <optional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "data/books/folder_lock.h"
#include "data/books/intent.h"
#include "data/books/journal.h"
#include "data/books/journal_reading.h"
#include "data/records/files.h"
#include "data/records/record_io.h"
#include "data/rules/rules.h"
#include "files.h"
#include "journal_text.h"
#include "temp_dir.h"

namespace {

const std::string journal(data::journal_file);
const std::string pending(data::journal_intent_file);
const std::string information(data::information_file);

using support::write_file;

const data::guest_record olga{101, "Olga", "Lund", "Oslo", "5551", 'S', 120, 2};
const data::guest_record per{205, "Per", "Holm", "Bergen", "5552", 'D', 200, 1};

std::string line_of(const data::entry_body& body) {
  return data::format_entry({"2026-12-24T15:04:05+01:00", "clerk", "pts/3", body});
}

/// journal.pending as the last release wrote it: both sizes zero-padded to
/// 19 digits, then the state.
std::string unmarked_intent(std::size_t journal_size, std::size_t data_size, char state = 'P') {
  const auto padded = [](std::size_t n) {
    const std::string digits = std::to_string(n);
    return std::string(19 - digits.size(), '0') + digits;
  };
  return padded(journal_size) + ' ' + padded(data_size) + ' ' + state + '\n';
}

/// journal.pending as a change under way writes it: the version mark first.
std::string intent(std::size_t journal_size, std::size_t data_size, char state = 'P') {
  return "v2 " + unmarked_intent(journal_size, data_size, state);
}

/// Commits `body` in a write step of its own; lock_failed when the step
/// could not begin.
data::outcome commit_in_step(const data::entry_body& body) {
  return data::write_step({}, data::outcome::lock_failed, [&body] { return data::commit(body); });
}

/// Settles what journal.pending says under the exclusive lock, as a step does.
data::outcome settle() {
  const data::folder_lock lock(data::lock_mode::exclusive);
  EXPECT_TRUE(lock.held());
  return data::settle_interrupted_change();
}

/// Whether journal.pending says a change is under way.
bool under_way() {
  const auto text = support::read_file_if_there(pending);
  return text && !text->ends_with(" D\n");
}

/// The journal's entries, its chain aside.
std::vector<data::journal_entry> entries() {
  std::vector<data::journal_entry> read;
  std::istringstream in(support::without_chain(support::read_file_if_there(journal).value_or("")));
  data::read_journal(in, [&](const data::journal_entry& e) { read.push_back(e); });
  return read;
}

class settling : public in_temp_dir {};

TEST_F(settling, NothingPendingChangesNothing) {
  write_file(information, data::format_record(olga));
  EXPECT_EQ(settle(), data::outcome::done);
  EXPECT_EQ(support::read_file_if_there(information), data::format_record(olga));
  EXPECT_FALSE(support::read_file_if_there(journal));
}

TEST_F(settling, AnIntentCutShortIsDroppedAndNothingElseTouched) {
  const std::string before = line_of(data::void_entry{1});
  write_file(journal, before);
  write_file(information, data::format_record(olga));
  write_file(pending, "12");  // no line break: cut while written
  EXPECT_EQ(settle(), data::outcome::done);
  EXPECT_FALSE(support::read_file_if_there(pending));
  EXPECT_EQ(support::read_file_if_there(journal), before);
  EXPECT_EQ(support::read_file_if_there(information), data::format_record(olga));
}

TEST_F(settling, AJournalLineCutShortIsCutBackAndTheDataLeftAlone) {
  const std::string before = line_of(data::void_entry{1});
  const std::string booking = line_of(data::booking_entry{per});
  write_file(journal, before + booking.substr(0, booking.size() - 5));
  write_file(information, data::format_record(olga));
  write_file(pending, intent(before.size(), data::format_record(olga).size()));
  EXPECT_EQ(settle(), data::outcome::done);
  EXPECT_FALSE(under_way());
  EXPECT_EQ(support::read_file_if_there(journal), before);
  EXPECT_EQ(support::read_file_if_there(information), data::format_record(olga));
}

TEST_F(settling, EachFormOfTheIntentIsReadByItsState) {
  const std::string before = line_of(data::void_entry{1});
  const std::string booking = line_of(data::booking_entry{per});
  const std::string olga_line = data::format_record(olga);
  struct form {
    std::string text;
    bool settled;                      // the cut line is cut back
    std::optional<std::string> after;  // journal.pending then
  };
  const std::string under_way = intent(before.size(), olga_line.size());
  const std::string done = intent(before.size(), olga_line.size(), 'D');
  const std::vector<form> forms{
      {under_way, true, done},
      // The unmarked form settles and is marked done in place.
      {unmarked_intent(before.size(), olga_line.size()), true,
       unmarked_intent(before.size(), olga_line.size(), 'D')},
      {unmarked_intent(before.size(), olga_line.size(), 'D'), false,
       unmarked_intent(before.size(), olga_line.size(), 'D')},
      // The first form, the two sizes alone, stood only while its change was
      // under way: it settles, and is removed as its release removed it.
      {std::to_string(before.size()) + ' ' + std::to_string(olga_line.size()) + '\n', true, std::nullopt},
      {"v3 " + unmarked_intent(before.size(), olga_line.size()), false, std::nullopt},
      {done, false, done},
      {"", false, ""},
      {intent(before.size(), olga_line.size(), 'X'), false, std::nullopt},
      {under_way + "P\n", false, std::nullopt},
      {"0" + under_way, false, std::nullopt},
      {under_way.substr(0, 44), false, std::nullopt},
  };
  for (const auto& f : forms) {
    write_file(journal, before + booking.substr(0, booking.size() - 5));
    write_file(information, olga_line);
    write_file(pending, f.text);
    EXPECT_EQ(settle(), data::outcome::done) << f.text;
    EXPECT_EQ(support::read_file_if_there(journal),
              f.settled ? before : before + booking.substr(0, booking.size() - 5))
        << f.text;
    EXPECT_EQ(support::read_file_if_there(information), olga_line) << f.text;
    EXPECT_EQ(support::read_file_if_there(pending), f.after) << f.text;
  }
}

// At the start the program looks at journal.pending without the lock and
// settles only what it finds pending: a change under way, or a record too
// damaged to say, which may be one.
TEST_F(settling, AtTheStartADamagedIntentIsTakenForAChangeUnderWay) {
  const std::string before = line_of(data::void_entry{1});
  const std::string booking = line_of(data::booking_entry{per});
  const std::string cut_journal = before + booking.substr(0, booking.size() - 5);
  const std::string olga_line = data::format_record(olga);
  const std::string under_way = intent(before.size(), olga_line.size());
  struct start_case {
    const char* what;
    std::optional<std::string> text;   // journal.pending, none for missing
    bool pending;                      // what the look without the lock says
    std::optional<std::string> after;  // journal.pending once settled
    bool cut_back;                     // the journal's cut line is cut back
  };
  const std::vector<start_case> cases{
      {"missing", std::nullopt, false, std::nullopt, false},
      {"empty", "", false, "", false},
      {"done", intent(before.size(), olga_line.size(), 'D'), false,
       intent(before.size(), olga_line.size(), 'D'), false},
      {"under way", under_way, true, intent(before.size(), olga_line.size(), 'D'), true},
      {"cut short", "12", true, std::nullopt, false},
      {"an unknown state", intent(before.size(), olga_line.size(), 'X'), true, std::nullopt, false},
      {"a byte too many", under_way + "P\n", true, std::nullopt, false},
      {"a byte short", under_way.substr(0, under_way.size() - 1), true, std::nullopt, false},
  };
  for (const auto& c : cases) {
    write_file(journal, cut_journal);
    write_file(information, olga_line);
    std::filesystem::remove(pending);
    if (c.text) write_file(pending, *c.text);
    EXPECT_EQ(data::intent_pending(), c.pending) << c.what;
    data::settle_at_start();
    EXPECT_EQ(support::read_file_if_there(pending), c.after) << c.what;
    EXPECT_EQ(support::read_file_if_there(journal), c.cut_back ? before : cut_journal) << c.what;
    EXPECT_EQ(support::read_file_if_there(information), olga_line) << c.what;
    EXPECT_FALSE(data::intent_pending()) << c.what << ": nothing is pending once settled";
  }
}

TEST_F(settling, AnIntentCutShortOverADoneOneStaysDone) {
  // The first half of a new intent written over the done one of the change
  // before: the old state stands, and the journal is not cut to either size.
  const std::string both = line_of(data::void_entry{1}) + line_of(data::void_entry{2});
  write_file(journal, both);
  const std::string old_done = intent(0, 0, 'D');
  const std::string cut_new = intent(7, 7).substr(0, 24);
  write_file(pending, cut_new + old_done.substr(cut_new.size()));
  EXPECT_EQ(settle(), data::outcome::done);
  EXPECT_EQ(support::read_file_if_there(journal), both);
  EXPECT_TRUE(std::filesystem::exists(pending));
}

TEST_F(settling, AWholeLineWhoseAppendIsMissingOrCutIsFinished) {
  const std::string stored = data::format_record(olga);
  const std::string appended = data::format_record(per);
  // The append not made, made in part, made whole.
  for (const std::string& data_after : {stored, stored + appended.substr(0, 7), stored + appended}) {
    write_file(journal, line_of(data::booking_entry{per}));
    write_file(information, data_after);
    write_file(pending, intent(0, stored.size()));
    EXPECT_EQ(settle(), data::outcome::done) << data_after;
    EXPECT_EQ(support::read_file_if_there(information), stored + appended) << data_after;
    EXPECT_EQ(entries().size(), 1U);
    EXPECT_FALSE(under_way());
  }
}

TEST_F(settling, AFirstChangeIsFinishedAfterItsOpeningLinesOrCutBackWithThem) {
  const std::string stored = data::format_record(olga);
  const std::string openings = line_of(data::opening_guest{olga});
  const std::string cancel = line_of(data::cancel_room_entry{olga, {"no show"}});
  // The change's line whole after the opening lines: the change is made.
  write_file(journal, openings + cancel);
  write_file(information, stored);
  write_file(pending, intent(0, stored.size()));
  EXPECT_EQ(settle(), data::outcome::done);
  EXPECT_EQ(support::read_file_if_there(information).value_or(""), "");
  EXPECT_EQ(entries().size(), 2U);
  EXPECT_FALSE(under_way());
  // Cut in or before its own line: the journal is cut back whole, openings and all.
  for (const std::string& cut : {openings, openings.substr(0, 20), openings + cancel.substr(0, 30)}) {
    write_file(journal, cut);
    write_file(information, stored);
    write_file(pending, intent(0, stored.size()));
    EXPECT_EQ(settle(), data::outcome::done) << cut;
    EXPECT_EQ(support::read_file_if_there(journal).value_or(""), "") << cut;
    EXPECT_EQ(support::read_file_if_there(information), stored) << cut;
    EXPECT_FALSE(under_way());
  }
}

TEST_F(settling, ACheckoutWhoseRoomsAreStillStoredRemovesThem) {
  write_file(journal, line_of(data::checkout_entry{1, {olga}, {240, 0, 36, 12, 288}}));
  write_file(information, data::format_record(olga) + data::format_record(per));
  write_file(pending, intent(0, 0));
  EXPECT_EQ(settle(), data::outcome::done);
  EXPECT_EQ(support::read_file_if_there(information), data::format_record(per));
  EXPECT_EQ(entries().size(), 1U);
}

TEST_F(settling, ACheckoutThatCannotBeFinishedIsVoided) {
  write_file(journal, line_of(data::checkout_entry{4, {olga}, {240, 0, 36, 12, 288}}));
  write_file(information, data::format_record(olga));
  write_file(pending, intent(0, 0));
  // rooms.txt cannot be made: a directory of that name stands in its way.
  std::filesystem::create_directory(std::string(data::rooms_file));
  EXPECT_EQ(settle(), data::outcome::done);
  EXPECT_EQ(support::read_file_if_there(information), data::format_record(olga));
  const auto read = entries();
  ASSERT_EQ(read.size(), 2U);
  ASSERT_TRUE(std::holds_alternative<data::void_entry>(read.back().body));
  EXPECT_EQ(std::get<data::void_entry>(read.back().body).receipt, 4);
  EXPECT_EQ(data::next_receipt(), 5);
}

TEST_F(settling, ACheckoutVoidedBeforeItsIntentWentKeepsItsNumber) {
  const std::string checkout = line_of(data::checkout_entry{4, {olga}, {240, 0, 36, 12, 288}});
  write_file(journal, checkout + line_of(data::void_entry{4}));
  write_file(information, data::format_record(olga));
  write_file(pending, intent(0, 0));
  EXPECT_EQ(settle(), data::outcome::done);
  EXPECT_FALSE(under_way());
  EXPECT_EQ(support::read_file_if_there(information), data::format_record(olga));
  EXPECT_EQ(entries().size(), 2U);
  EXPECT_EQ(data::next_receipt(), 5);
}

TEST_F(settling, TwoLinesPastTheOldSizeThatAreNoVoidOfTheCheckoutAreCutBack) {
  const std::string checkout = line_of(data::checkout_entry{4, {olga}, {240, 0, 36, 12, 288}});
  write_file(journal, checkout + line_of(data::void_entry{3}));
  write_file(information, data::format_record(olga));
  write_file(pending, intent(0, 0));
  EXPECT_EQ(settle(), data::outcome::done);
  EXPECT_EQ(support::read_file_if_there(journal), "");
  EXPECT_EQ(support::read_file_if_there(information), data::format_record(olga));
}

TEST_F(settling, APayrollEntryGivesItsJobTheJournalledTotals) {
  const data::payroll_record added{'S', 10, 16, 64};
  const data::payroll_record totals{'S', 20, 32, 128};
  const data::payroll_record other{'C', 8, 10.8, 43.2};
  const std::string before =
      data::format_record(data::payroll_record{'S', 10, 16, 64}) + data::format_record(other);
  for (const bool renamed : {false, true}) {
    write_file(journal, line_of(data::payroll_entry{added, totals}));
    const std::string after = data::format_record(other) + data::format_record(totals);
    write_file(std::string(data::accounting_file), renamed ? after : before);
    write_file(pending, intent(0, 0));
    EXPECT_EQ(settle(), data::outcome::done);
    EXPECT_EQ(support::read_file_if_there(std::string(data::accounting_file)), after) << renamed;
  }
}

class journalling : public in_temp_dir {};

// Totals just computed carry binary noise (12.8 - 3.2 is 9.600000000000001)
// that their stored line does not: the change is in place as it was
// written, whether made by this copy or by one before it. Totals that differ
// in their stored form are not.
TEST_F(journalling, ATotalComputedIsInPlaceAsTheLineWrittenOfIt) {
  const data::rules::pay p = data::rules::pay_of(-2, *data::rules::hourly_rate('S'));
  const data::payroll_record entry{'S', -2, p.deduction, p.pay_roll};
  const data::payroll_record totals{'S', 8 - 2, 12.8 + p.deduction, 51.2 + p.pay_roll};
  ASSERT_NE(totals.deduction, 9.6) << "the case needs a total that is not its stored form";
  const data::correct_payroll_entry correction{entry, totals, {"x"}};
  const std::string accounts(data::accounting_file);
  write_file(accounts, "S 6 9.6 38.4\n");
  EXPECT_EQ(data::entry_in_place(correction, 0), data::outcome::done);
  write_file(accounts, "S 6 9.61 38.4\n");
  EXPECT_EQ(data::entry_in_place(correction, 0), data::outcome::under_way);
  write_file(accounts, "S 8 12.8 51.2\n");
  EXPECT_EQ(data::entry_in_place(correction, 0), data::outcome::under_way);
}

TEST_F(journalling, AChangeAndItsLineAreWrittenTogether) {
  EXPECT_EQ(commit_in_step(data::void_entry{1}), data::outcome::done);
  EXPECT_EQ(entries().size(), 1U);
  EXPECT_EQ(support::read_file_if_there(pending), intent(0, 0, 'D'));
}

TEST_F(journalling, EachKindIsAppliedToItsFile) {
  const data::party_record party{3, 20, "24/12/2026"};
  const data::charge_record taxi{"Taxi", 200, 20};
  const data::payroll_record totals{'S', 10, 16, 64};
  EXPECT_EQ(commit_in_step(data::booking_entry{olga}), data::outcome::done);
  EXPECT_EQ(commit_in_step(data::booking_entry{per}), data::outcome::done);
  EXPECT_EQ(commit_in_step(data::salon_entry{party}), data::outcome::done);
  EXPECT_EQ(commit_in_step(data::charge_entry{taxi}), data::outcome::done);
  EXPECT_EQ(commit_in_step(data::payroll_entry{totals, totals}), data::outcome::done);
  EXPECT_EQ(commit_in_step(data::checkout_entry{1, {olga}, {240, 0, 36, 12, 288}}), data::outcome::done);
  EXPECT_EQ(support::read_file_if_there(information), data::format_record(per));
  EXPECT_EQ(support::read_file_if_there(std::string(data::party_file)), data::format_record(party));
  EXPECT_EQ(support::read_file_if_there(std::string(data::shipping_file)), data::format_record(taxi));
  EXPECT_EQ(support::read_file_if_there(std::string(data::accounting_file)), data::format_record(totals));
  EXPECT_EQ(entries().size(), 6U);
  EXPECT_FALSE(under_way());
}

TEST_F(journalling, TheFirstChangeOpensTheJournalWithEveryRecordStored) {
  const data::party_record party{3, 50, "12/06"};
  const data::payroll_record totals{'S', 10, 16, 64};
  const data::charge_record taxi{"Taxi", 100, 10};
  write_file(information, data::format_record(olga) + data::format_record(per));
  write_file(std::string(data::party_file), "a damaged line\n" + data::format_record(party));
  write_file(std::string(data::accounting_file), data::format_record(totals));
  write_file(std::string(data::shipping_file), data::format_record(taxi));
  ASSERT_EQ(commit_in_step(data::cancel_room_entry{per, {"x"}}), data::outcome::done);
  std::vector<std::string> lines;
  for (const auto& e : entries()) lines.push_back(data::format_entry({"t", "u", "v", e.body}));
  const auto line = [](const data::entry_body& body) { return data::format_entry({"t", "u", "v", body}); };
  // A damaged line holds no record, and has no opening line.
  EXPECT_EQ(lines, (std::vector<std::string>{
                       line(data::opening_guest{olga}), line(data::opening_guest{per}),
                       line(data::opening_party{party}), line(data::opening_totals{totals}),
                       line(data::opening_charge{taxi}), line(data::cancel_room_entry{per, {"x"}})}));
  EXPECT_EQ(support::read_file_if_there(information), data::format_record(olga));
  // A journal that holds a line is not opened again.
  ASSERT_EQ(commit_in_step(data::charge_entry{taxi}), data::outcome::done);
  EXPECT_EQ(entries().size(), 7U);
}

TEST_F(journalling, EachChangeWritesItsIntentOverTheOneBefore) {
  write_file(information, data::format_record(olga));
  for (int n = 1; n <= 2; ++n) {
    const auto journal_before = std::filesystem::exists(journal) ? std::filesystem::file_size(journal) : 0;
    EXPECT_EQ(commit_in_step(data::booking_entry{n == 1 ? per : olga}), data::outcome::done);
    const auto data_before =
        data::format_record(olga).size() + (n == 2 ? data::format_record(per).size() : 0);
    EXPECT_EQ(support::read_file_if_there(pending), intent(journal_before, data_before, 'D')) << n;
  }
  // The record stored before the journal began has its opening line first.
  EXPECT_EQ(entries().size(), 3U);
}

TEST_F(journalling, AnIntentOrAJournalRemovedByAnotherCopyIsMadeAnew) {
  EXPECT_EQ(commit_in_step(data::void_entry{1}), data::outcome::done);
  std::filesystem::remove(pending);
  const auto journal_before = std::filesystem::file_size(journal);
  EXPECT_EQ(commit_in_step(data::void_entry{2}), data::outcome::done);
  EXPECT_EQ(support::read_file_if_there(pending), intent(journal_before, 0, 'D'));
  // A journal saved by hand as a new file is appended to under its name.
  const auto kept = support::read_file_if_there(journal);
  std::filesystem::remove(journal);
  write_file(journal, *kept);
  EXPECT_EQ(commit_in_step(data::void_entry{3}), data::outcome::done);
  EXPECT_EQ(entries().size(), 3U);
}

// Under the exclusive lock no other copy writes, so what a step found there
// stands for that hold alone: a record that another copy removed between two
// holds is looked for, and made anew, by the next.
TEST_F(journalling, EachHoldOfTheLockLooksForTheIntentAnew) {
  const auto step = [](std::int32_t receipt) {
    return data::write_step({}, data::outcome::lock_failed, [receipt] {
      EXPECT_NE(data::folder_lock::exclusive_hold(), 0U);
      EXPECT_FALSE(data::intent_pending());
      return data::commit(data::void_entry{receipt});
    });
  };
  ASSERT_EQ(step(1), data::outcome::done);
  EXPECT_EQ(data::folder_lock::exclusive_hold(), 0U);
  {
    const data::folder_lock shared(data::lock_mode::shared);
    EXPECT_EQ(data::folder_lock::exclusive_hold(), 0U) << "a shared hold writes nothing";
  }
  std::filesystem::remove(pending);
  const auto journal_before = std::filesystem::file_size(journal);
  ASSERT_EQ(step(2), data::outcome::done);
  EXPECT_EQ(support::read_file_if_there(pending), intent(journal_before, 0, 'D'));
  EXPECT_EQ(entries().size(), 2U);
}

// Once a change has opened journal.pending, the look before the next step
// reads the open file; what another copy did to the file meanwhile is seen
// all the same, and a record removed is not made again by the look.
struct other_copy_case {
  const char* what;
  std::optional<std::string> left;  // journal.pending as the other copy left it, none for removed
  bool in_place;                    // written over in place, not removed (and made anew)
  bool pending;
};

void look_after_other_copy(const std::vector<other_copy_case>& cases) {
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_EQ(commit_in_step(data::void_entry{1}), data::outcome::done);
    ASSERT_FALSE(data::intent_pending());
    if (!c.in_place) std::filesystem::remove(pending);
    if (c.left) write_file(pending, *c.left);
    EXPECT_EQ(data::intent_pending(), c.pending);
    EXPECT_EQ(std::filesystem::exists(pending), c.in_place || c.left.has_value());
    std::filesystem::remove(pending);
  }
}

TEST_F(journalling, TheLookForAChangeUnderWayReadsWhatAnotherCopyWroteInPlace) {
  look_after_other_copy({
      {"nothing", std::nullopt, true, false},
      {"under way", intent(0, 0), true, true},
      {"done", intent(0, 0, 'D'), true, false},
      {"damaged", "12", true, true},
      {"emptied", "", true, false},
  });
}

// Windows keeps the name of a removed file that is still open until it is
// closed, so this one runs on POSIX systems only.
TEST_F(journalling, TheLookForAChangeUnderWaySeesARecordRemovedOrMadeAnew) {
  look_after_other_copy({
      {"under way, made anew", intent(0, 0), false, true},
      {"removed", std::nullopt, false, false},
  });
}

TEST_F(journalling, AFailedChangeLeavesNoLine) {
  write_file(journal, line_of(data::void_entry{1}));
  // information.txt cannot be appended to: a directory of that name stands in its way.
  std::filesystem::create_directory(information);
  EXPECT_EQ(commit_in_step(data::booking_entry{per}), data::outcome::write_failed);
  EXPECT_EQ(support::read_file_if_there(journal), line_of(data::void_entry{1}));
  EXPECT_FALSE(under_way());
}

// An append's file is opened before the intent, which takes its size from
// it: one that cannot be opened stops the change before anything is written.
TEST_F(journalling, AnAppendWhoseFileCannotBeOpenedIsRefusedBeforeItsIntent) {
  std::filesystem::create_directory(information);
  EXPECT_EQ(commit_in_step(data::booking_entry{per}), data::outcome::write_failed);
  EXPECT_FALSE(std::filesystem::exists(pending));
  EXPECT_EQ(support::read_file_if_there(journal).value_or(""), "");
}

TEST_F(journalling, AnUnwritableJournalStopsTheChangeBeforeItIsMade) {
  std::filesystem::create_directory(journal);
  EXPECT_EQ(commit_in_step(data::booking_entry{per}), data::outcome::write_failed);
  EXPECT_FALSE(support::read_file_if_there(information));
  EXPECT_FALSE(under_way());
}

TEST_F(journalling, ALastLineWithoutItsBreakIsEndedAndCounted) {
  // A hand edit dropped the break after a whole checkout: the counter counts
  // it, and the append ends it, so the next checkout takes receipt 2.
  const std::string first = line_of(data::checkout_entry{1, {olga}, {240, 0, 36, 12, 288}});
  write_file(journal, first.substr(0, first.size() - 1));
  write_file(information, data::format_record(per));
  EXPECT_EQ(entries().size(), 1U);
  ASSERT_EQ(data::next_receipt(), 2);
  EXPECT_EQ(commit_in_step(data::checkout_entry{2, {per}, {200, 0, 30, 10, 240}}), data::outcome::done);
  const auto read = entries();
  ASSERT_EQ(read.size(), 2U);
  EXPECT_EQ(std::get<data::checkout_entry>(read[0].body).receipt, 1);
  EXPECT_EQ(std::get<data::checkout_entry>(read[1].body).receipt, 2);
  EXPECT_TRUE(support::read_file_if_there(journal)->starts_with(first));
  EXPECT_EQ(data::next_receipt(), 3);
}

TEST_F(journalling, ARecordThatCannotBeStoredIsNotJournalled) {
  data::guest_record blank_name = per;
  blank_name.first_name = "Per Olav";
  EXPECT_EQ(commit_in_step(data::booking_entry{blank_name}), data::outcome::write_failed);
  EXPECT_FALSE(support::read_file_if_there(journal));
}

TEST_F(journalling, ReceiptsFollowTheLastWholeOneAndSkipADamagedLine) {
  EXPECT_EQ(data::next_receipt(), 1);
  const std::string first = line_of(data::checkout_entry{1, {olga}, {240, 0, 36, 12, 288}});
  const std::string second = line_of(data::checkout_entry{2, {per}, {200, 0, 30, 10, 240}});
  write_file(journal, first + second.substr(0, second.size() - 12));
  EXPECT_EQ(data::next_receipt(), 2);
  write_file(journal, first + second);
  EXPECT_EQ(data::next_receipt(), 3);
}

// A whole line that does not read (one a hand cut short) has taken its
// number all the same: the next receipt follows it. A line whose head names
// no number, or no receipt, is passed over for the one before.
TEST_F(journalling, AWholeLineThatDoesNotReadKeepsTheNumberInItsHead) {
  const std::string first = line_of(data::checkout_entry{1, {olga}, {240, 0, 36, 12, 288}});
  const std::string second = line_of(data::checkout_entry{2, {per}, {200, 0, 30, 10, 240}});
  const std::string cut = second.substr(0, second.find(" 205 ")) + " 205 Per\n";
  const std::string head = second.substr(0, second.find(" checkout ") + 10);
  const std::string booking = line_of(data::booking_entry{per});
  const struct {
    std::string journal;
    std::int32_t next;
  } cases[] = {
      {first + cut, 3},
      {first + cut + booking, 3},
      {first + second.substr(0, second.find(" 205 ")) + "\n", 3},
      {first + head + "\n", 2},
      {first + head + "x 205\n", 2},
      {first + booking.substr(0, booking.size() / 2) + "\n", 2},
  };
  for (const auto& c : cases) {
    write_file(journal, c.journal);
    EXPECT_EQ(data::next_receipt(), c.next) << c.journal;
  }
}

}  // namespace

class write_step : public in_temp_dir {};

/// What the folder holds but the lock file, by name, with each file's bytes.
std::vector<std::pair<std::string, std::string>> folder_files() {
  std::vector<std::pair<std::string, std::string>> files;
  for (const auto& f : std::filesystem::directory_iterator(".")) {
    const std::string name = f.path().filename().string();
    if (name == data::lock_file) continue;
    files.emplace_back(name, f.is_regular_file() ? support::read_file_if_there(name).value_or("") : "/");
  }
  std::sort(files.begin(), files.end());
  return files;
}

// A decision that commits nothing leaves the folder as it found it: no
// journal.pending made, nothing opened for writing.
TEST_F(write_step, ARefusedDecisionWritesNothing) {
  for (const bool journalled : {false, true}) {
    SCOPED_TRACE(journalled ? "after a change" : "in a new folder");
    if (journalled) {
      ASSERT_EQ(commit_in_step(data::booking_entry{per}), data::outcome::done);
    }
    const auto before = folder_files();
    bool decided = false;
    const int refused = data::write_step({}, -1, [&decided] {
      decided = true;
      return 1;
    });
    EXPECT_TRUE(decided);
    EXPECT_EQ(refused, 1);
    EXPECT_EQ(folder_files(), before);
    EXPECT_EQ(std::filesystem::exists(pending), journalled);
  }
}

TEST_F(write_step, AChangeLeftUnderWayIsFinishedBeforeTheDecisionReads) {
  write_file(journal, line_of(data::booking_entry{per}));
  write_file(information, data::format_record(olga));
  write_file(pending, intent(0, data::format_record(olga).size()));
  const auto read = data::write_step({}, std::optional<std::string>(), [] {
    EXPECT_FALSE(data::intent_pending());
    return support::read_file_if_there(information);
  });
  EXPECT_EQ(read, data::format_record(olga) + data::format_record(per));
  EXPECT_EQ(support::read_file_if_there(pending), intent(0, data::format_record(olga).size(), 'D'));
}

TEST_F(write_step, AChangeThatCannotBeSettledStopsTheStepBeforeItsDecision) {
  write_file(information, data::format_record(olga));
  const std::string under_way = intent(0, data::format_record(olga).size());
  write_file(pending, under_way);
  // The journal past its old size cannot be read: a directory stands in its way.
  std::filesystem::create_directory(journal);
  bool decided = false;
  const auto ended = data::write_step({}, data::outcome::lock_failed, [&decided] {
    decided = true;
    return data::commit(data::booking_entry{per});
  });
  EXPECT_EQ(ended, data::outcome::lock_failed);
  EXPECT_FALSE(decided);
  EXPECT_EQ(support::read_file_if_there(pending), under_way);
  EXPECT_EQ(support::read_file_if_there(information), data::format_record(olga));
}

// Each state of the commit path is left only by its own changes: a call out
// of its state is a fault of the program, which ends it before it writes.
TEST_F(write_step, ACallOutOfItsStateEndsTheProgramBeforeItWrites) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const auto commit_alone = [] { static_cast<void>(data::commit(data::booking_entry{per})); };
  const auto commit_unsettled = [&commit_alone] {
    const data::folder_lock lock(data::lock_mode::exclusive);
    commit_alone();
  };
  const auto lock_inside_step = [] {
    static_cast<void>(data::write_step({}, false, [] {
      const data::folder_lock inner(data::lock_mode::shared);
      return inner.held();
    }));
  };
  EXPECT_DEATH(commit_alone(), "a fault in the program: a change is committed in a write step, once settled");
  EXPECT_DEATH(commit_unsettled(), "a change is committed in a write step, once settled");
  EXPECT_DEATH(static_cast<void>(data::settle_interrupted_change()),
               "a change is settled under the exclusive lock, outside a commit");
  EXPECT_DEATH(lock_inside_step(), "the folder lock's steps do not nest");
  EXPECT_FALSE(std::filesystem::exists(pending));
  EXPECT_FALSE(std::filesystem::exists(information));
  EXPECT_FALSE(std::filesystem::exists(journal));
}

// A commit that failed past its intent leaves P, or may: only the next
// step's settling may write after it.
TEST_F(write_step, ACommitThatFailedPastItsIntentEndsTheStepsCommits) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  write_file(information, data::format_record(olga));
  // rooms.txt cannot be made: the checkout's rewrite fails after its line.
  std::filesystem::create_directory(std::string(data::rooms_file));
  const data::checkout_entry checkout{1, {olga}, {240, 0, 36, 12, 288}};
  const auto commit_twice = [&checkout] {
    static_cast<void>(data::write_step({}, false, [&checkout] {
      EXPECT_EQ(data::commit(checkout), data::outcome::write_failed);
      return data::commit(data::void_entry{1}) == data::outcome::done;
    }));
  };
  EXPECT_DEATH(commit_twice(), "a change is committed in a write step, once settled");
  // The next step commits again.
  std::filesystem::remove(std::string(data::rooms_file));
  EXPECT_EQ(commit_in_step(checkout), data::outcome::done);
  EXPECT_EQ(support::read_file_if_there(information).value_or(""), "");
}
