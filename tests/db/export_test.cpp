// `hotel export` against a real server: each line sent once, in order, and
// nothing twice across exports, kills of the program and of the server, and
// houses exporting at once; the refusals that send nothing.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "chained_lines.h"
#include "command_run.h"
#include "files.h"
#include "house.h"
#include "scoped_temp_dir.h"
#include "server.h"

namespace {

using db_test::export_house;
using db_test::sent_line;

/// A day at the desk: two rooms booked, the salon, a bill, payroll and a taxi charge.
const std::vector<std::string> a_day{
    "r\nS\n2\nAnna\nBerg\nOslo\n555\n150\n3\n101\n102\nn\nq\n",
    "r\nC\n4\n50\n24/12\n\nq\n",
    "b\n1\n101\n\nq\n",
    "a\nS\n10\n\n\nq\n",
    "s\nT\n100\n\nq\n",
};

std::string count_of(data::os::database& db, const std::string& house) {
  return db_test::value(db, "select count(*) from hotel.journal_lines where house = $1", {house});
}

/// True when the server holds lines 1 to its count of `house`, each once.
bool holds_a_whole_prefix(data::os::database& db, const std::string& house) {
  return db_test::value(db,
                        "select count(*) = coalesce(max(line), 0) and count(*) = count(distinct line) "
                        "from hotel.journal_lines where house = $1",
                        {house}) == "t";
}

/// The journal's lines, without their line feeds.
std::vector<std::string> lines_of(const std::filesystem::path& folder) {
  std::vector<std::string> lines;
  std::istringstream in(support::read_file(folder / "journal.txt"));
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

/// The hash item a line ends with, "NULL" for a line without one.
std::string hash_of(const std::string& line) {
  const auto mark = line.rfind(" #");
  return mark == std::string::npos ? "NULL" : line.substr(mark + 2);
}

TEST(Export, SendsEachLineOnceAndNothingTheSecondTime) {
  const db_test::scratch_database server;
  const support::scoped_temp_dir dir{"hotel-export-"};
  db_test::visit_screens(dir.path(), a_day);
  const std::vector<std::string> lines = lines_of(dir.path());
  ASSERT_EQ(lines.size(), 7U);  // the chain's first line, then the day's six
  const std::string held = std::to_string(lines.size());

  auto run = export_house(dir.path(), server.conninfo(), "north");
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, sent_line(7, "north", 7));
  run = export_house(dir.path(), server.conninfo(), "north");
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, sent_line(0, "north", 7));

  data::os::database db = server.connect();
  EXPECT_EQ(count_of(db, "north"), held);
  EXPECT_TRUE(holds_a_whole_prefix(db, "north"));
  // Each line as the journal has it: its kind, its time, its hash and its fields in their order.
  EXPECT_EQ(db_test::value(db, "select string_agg(kind, ',' order by line) from hotel.journal_lines"),
            "chain,booking,booking,salon,checkout,payroll,charge");
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const std::string number = std::to_string(i + 1);
    EXPECT_EQ(db_test::value(db, "select coalesce(hash, 'NULL') from hotel.journal_lines where line = $1",
                             {number}),
              hash_of(lines[i]))
        << "line " << number;
    EXPECT_EQ(db_test::value(db, "select time = $1::timestamptz from hotel.journal_lines where line = $2",
                             {lines[i].substr(0, lines[i].find(' ')), number}),
              "t");
  }
  EXPECT_EQ(db_test::value(db,
                           "select fields = '[[101, \"Anna\", \"Berg\", \"Oslo\", \"555\", \"S\", 150, 3]]' "
                           "from hotel.journal_lines where line = 2"),
            "t");
  EXPECT_EQ(db_test::value(db, "select total::text || ' ' || rooms from hotel.receipts"), "540.00 1");

  // A line more, and the next export sends it alone.
  db_test::visit_screens(dir.path(), {"s\nS\n10\n\nq\n"});
  run = export_house(dir.path(), server.conninfo(), "north");
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, sent_line(1, "north", 8));
  EXPECT_EQ(db_test::value(db, "select branch || ' ' || fee from hotel.branch_charges where line = 8"),
            "Shipper 11.00");
}

// A journal begun before the chain: its first lines go without a hash, and
// the lines after the chain's first line, which the program's next change
// writes, with theirs.
TEST(Export, JournalBegunBeforeTheChainGoesOnOnceChained) {
  const db_test::scratch_database server;
  const support::scoped_temp_dir dir{"hotel-export-"};
  db_test::write_charges(dir.path(), 3);
  ASSERT_EQ(export_house(dir.path(), server.conninfo(), "north").status, 0);
  db_test::visit_screens(dir.path(), {"s\nT\n100\n\nq\n"});
  const std::vector<std::string> lines = lines_of(dir.path());
  ASSERT_EQ(lines.size(), 5U);

  const auto run = export_house(dir.path(), server.conninfo(), "north");
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, sent_line(2, "north", 5));
  data::os::database db = server.connect();
  EXPECT_EQ(db_test::value(db,
                           "select string_agg(coalesce(hash, 'NULL'), ',' order by line) from "
                           "hotel.journal_lines"),
            "NULL,NULL,NULL," + hash_of(lines[3]) + ',' + hash_of(lines[4]));
}

/// A way a journal is changed below the line the server holds, and the
/// refusal's words.
struct edit_case {
  const char* name;
  /// The journal's lines changed: the chain's first line is line 1.
  std::vector<std::string> (*edit)(std::vector<std::string> lines);
  const char* refusal_start;  ///< how the one line on the error stream starts
};

std::vector<std::string> field_changed(std::vector<std::string> lines) {
  // The second booking's room, 102, made 103 without its hash made again.
  lines[2].replace(lines[2].find(" 102 "), 5, " 103 ");
  return lines;
}

std::vector<std::string> line_removed(std::vector<std::string> lines) {
  lines.erase(lines.begin() + 3);
  return lines;
}

std::vector<std::string> rechained(std::vector<std::string> lines) {
  // The salon's hours changed and every hash after it made again, as
  // anyone who can write the file can: the chain holds, the server's last
  // hash is not the journal's.
  std::string journal;
  for (std::size_t i = 0; i < 3; ++i) journal += lines[i] + '\n';
  std::vector<std::string> texts;
  for (std::size_t i = 3; i < lines.size(); ++i) texts.push_back(lines[i].substr(0, lines[i].rfind(" #")));
  texts[0].replace(texts[0].find("salon 4 "), 8, "salon 3 ");
  std::istringstream in(support::chained_on(journal, texts));
  std::vector<std::string> out;
  for (std::string line; std::getline(in, line);) out.push_back(line);
  return out;
}

class ExportRefusesAnEdit : public ::testing::TestWithParam<edit_case> {};

TEST_P(ExportRefusesAnEdit, BelowTheServersLineNamingItAndSendingNothing) {
  const db_test::scratch_database server;
  const support::scoped_temp_dir dir{"hotel-export-"};
  db_test::visit_screens(dir.path(), a_day);
  ASSERT_EQ(export_house(dir.path(), server.conninfo(), "north").status, 0);
  std::string text;
  for (const std::string& line : GetParam().edit(lines_of(dir.path()))) text += line + '\n';
  support::write_file(dir.path() / "journal.txt", text);
  db_test::visit_screens(dir.path(), {"s\nS\n10\n\nq\n"});

  const auto run = export_house(dir.path(), server.conninfo(), "north");
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.out, "");
  EXPECT_TRUE(run.err.starts_with(GetParam().refusal_start)) << run.err;
  EXPECT_TRUE(run.err.ends_with(": nothing was sent\n")) << run.err;
  EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
  data::os::database db = server.connect();
  EXPECT_EQ(count_of(db, "north"), "7");
}

INSTANTIATE_TEST_SUITE_P(
    Edits, ExportRefusesAnEdit,
    ::testing::Values(
        edit_case{"FieldChanged", field_changed, "hotel: journal.txt line 3: the chain breaks here"},
        edit_case{"LineRemoved", line_removed, "hotel: journal.txt line 4: the chain breaks here"},
        edit_case{"Rechained", rechained,
                  "hotel: journal.txt line 7: the line the server holds there has the hash "}),
    [](const auto& param_info) { return std::string(param_info.param.name); });

// A break acknowledged by a reseal before the server took the lines is the
// server's too: later exports go on. One acknowledged after is refused.
TEST(Export, BreakResealedBeforeTheExportGoesOnAndAfterIsRefused) {
  const db_test::scratch_database server;
  const support::scoped_temp_dir dir{"hotel-export-"};
  db_test::visit_screens(dir.path(), a_day);
  std::string text;
  for (const std::string& line : field_changed(lines_of(dir.path()))) text += line + '\n';
  support::write_file(dir.path() / "journal.txt", text);
  ASSERT_NO_FATAL_FAILURE(db_test::command(dir.path(), {"reseal", "--reason", "room typed wrong"}));
  ASSERT_EQ(export_house(dir.path(), server.conninfo(), "north").status, 0);
  db_test::visit_screens(dir.path(), {"s\nS\n10\n\nq\n"});
  auto run = export_house(dir.path(), server.conninfo(), "north");
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, sent_line(1, "north", 9));

  // Line 5 changed now, below the server's line 9, and resealed: refused.
  std::vector<std::string> lines = lines_of(dir.path());
  lines[4].replace(lines[4].find(" 450 "), 5, " 440 ");
  text.clear();
  for (const std::string& line : lines) text += line + '\n';
  support::write_file(dir.path() / "journal.txt", text);
  ASSERT_NO_FATAL_FAILURE(db_test::command(dir.path(), {"reseal", "--reason", "amount typed wrong"}));
  run = export_house(dir.path(), server.conninfo(), "north");
  EXPECT_EQ(run.status, 1);
  EXPECT_TRUE(run.err.starts_with("hotel: journal.txt line 5: the chain breaks here")) << run.err;
  data::os::database db = server.connect();
  EXPECT_EQ(count_of(db, "north"), "9");
}

TEST(Export, ServerOfANewerSchemaIsRefusedWithOneLine) {
  const db_test::scratch_database server;
  const support::scoped_temp_dir dir{"hotel-export-"};
  db_test::write_charges(dir.path(), 3);
  ASSERT_EQ(export_house(dir.path(), server.conninfo(), "north").status, 0);
  data::os::database db = server.connect();
  (void)db_test::query(db, "update hotel.schema_version set version = version + 1");
  db_test::write_charges(dir.path(), 5);

  const auto run = export_house(dir.path(), server.conninfo(), "north");
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(
      run.err,
      "hotel: the server's schema hotel is of version 4, newer than this program's 3: use a newer hotel\n");
  EXPECT_EQ(count_of(db, "north"), "3");
}

struct refused_line {
  const char* name;
  const char* line;  ///< the journal's third line
  const char* why;
};

class ExportRefusesALine : public ::testing::TestWithParam<refused_line> {};

// A line the program cannot read is not sent, nor anything after it: the
// server holds every line of a house in order, or stops before.
TEST_P(ExportRefusesALine, NamingItAndSendingNothing) {
  const db_test::scratch_database server;
  const support::scoped_temp_dir dir{"hotel-export-"};
  const std::string good = "2027-01-04T10:00:00+01:00 ann pts/1 charge Taxi 10 1\n";
  support::write_file(dir.path() / "journal.txt", good + good + GetParam().line + "\n" + good);

  const auto run = export_house(dir.path(), server.conninfo(), "north");
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(run.err, std::string("hotel: journal.txt line 3 ") + GetParam().why + ": nothing was sent\n");
  data::os::database db = server.connect();
  EXPECT_EQ(count_of(db, "north"), "0");
}

INSTANTIATE_TEST_SUITE_P(
    Lines, ExportRefusesALine,
    ::testing::Values(refused_line{"Damaged", "2027-01-04T10:00:00+01:00 ann pts/1 charge Taxi ten 1",
                                   "does not read whole (hotel check tells more)"},
                      refused_line{"OfAKindUnknown", "2027-01-04T10:00:00+01:00 ann pts/1 tip 5",
                                   "is of a kind this program does not know"},
                      refused_line{"HourPastTheDay", "2027-01-04T24:00:00+01:00 ann pts/1 charge Taxi 10 1",
                                   "has no time of the form 2026-12-24T15:04:05+01:00"},
                      refused_line{"NoDayOfTheCalendar",
                                   "2027-02-29T10:00:00+01:00 ann pts/1 charge Taxi 10 1",
                                   "has no time of the form 2026-12-24T15:04:05+01:00"},
                      refused_line{"NoOffset", "2027-01-04T10:00:00 ann pts/1 charge Taxi 10 1",
                                   "has no time of the form 2026-12-24T15:04:05+01:00"}),
    [](const auto& param_info) { return std::string(param_info.param.name); });

// The last second of a day and the offsets at both ends are times the
// server takes, beside the refused ones above.
TEST(Export, TimesAtTheBoundsAreSent) {
  const db_test::scratch_database server;
  const support::scoped_temp_dir dir{"hotel-export-"};
  support::write_file(dir.path() / "journal.txt",
                      "2027-01-04T23:59:59-12:00 ann pts/1 charge Taxi 10 1\n"
                      "2027-01-04T00:00:00+14:00 ann pts/1 charge Taxi 10 1\n");
  const auto run = export_house(dir.path(), server.conninfo(), "north");
  ASSERT_EQ(run.status, 0) << run.err;
  data::os::database db = server.connect();
  EXPECT_EQ(db_test::value(db,
                           "select string_agg(day || ' ' || (time at time zone 'UTC'), ',' order by line) "
                           "from hotel.journal_lines"),
            "2027-01-04 2027-01-05 11:59:59,2027-01-04 2027-01-03 10:00:00");
}

// A blank line, which a hand edit may leave, is counted as hotel check
// counts it and sent as no row: the lines keep the check's numbers.
TEST(Export, BlankLineKeepsTheChecksLineNumbers) {
  const db_test::scratch_database server;
  const support::scoped_temp_dir dir{"hotel-export-"};
  const std::string charge = "2027-01-04T10:00:00+01:00 ann pts/1 charge Taxi 10 1\n";
  support::write_file(dir.path() / "journal.txt", charge + "\n" + charge);
  auto run = export_house(dir.path(), server.conninfo(), "north");
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, sent_line(2, "north", 3));
  support::write_file(dir.path() / "journal.txt",
                      charge + "\n" + charge + charge + "2027-01-04T10:00:00 x\n");
  run = export_house(dir.path(), server.conninfo(), "north");
  EXPECT_EQ(run.err,
            "hotel: journal.txt line 5 does not read whole (hotel check tells more): nothing was sent\n");
  data::os::database db = server.connect();
  EXPECT_EQ(db_test::value(db, "select string_agg(line::text, ',' order by line) from hotel.journal_lines"),
            "1,3");
}

TEST(Export, FolderWithoutAJournalSendsNothing) {
  const db_test::scratch_database server;
  const support::scoped_temp_dir dir{"hotel-export-"};
  const auto run = export_house(dir.path(), server.conninfo(), "north");
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, "Sent 0 journal lines of house north; the server holds none of them.\n");
}

TEST(Export, JournalShorterThanTheServersIsRefused) {
  const db_test::scratch_database server;
  const support::scoped_temp_dir dir{"hotel-export-"};
  db_test::write_charges(dir.path(), 3);
  ASSERT_EQ(export_house(dir.path(), server.conninfo(), "north").status, 0);
  db_test::write_charges(dir.path(), 2);

  const auto run = export_house(dir.path(), server.conninfo(), "north");
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(
      run.err,
      "hotel: the server holds 3 lines of house north, journal.txt only 2: nothing was sent; is this the "
      "folder of house north?\n");
  data::os::database db = server.connect();
  EXPECT_EQ(count_of(db, "north"), "3");
}

TEST(Export, HouseNameOfMoreThanOneLineIsABadCommandLine) {
  const support::scoped_temp_dir dir{"hotel-export-"};
  for (const char* name : {"", "north\nsouth"}) {
    const auto run = export_house(dir.path(), "host=/nowhere", name);
    EXPECT_EQ(run.status, 2) << name;
    EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
  }
}

TEST(Export, ServerThatCannotBeReachedIsToldInOneLine) {
  const support::scoped_temp_dir dir{"hotel-export-"};
  db_test::write_charges(dir.path(), 1);
  const auto run = export_house(dir.path(), "host=" + (dir.path() / "none").string() + " dbname=x", "north");
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.out, "");
  EXPECT_TRUE(run.err.starts_with("hotel: the server could not be reached: ")) << run.err;
  EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
}

// Three exports at once on a server with no schema yet: two houses, and one
// of them twice. Each completes, the schema is made once, and the house
// exported twice holds each line once.
TEST(Export, HousesExportingAtOnceAllComplete) {
  const db_test::scratch_database server;
  const support::scoped_temp_dir north{"hotel-export-"};
  const support::scoped_temp_dir south{"hotel-export-"};
  constexpr long lines = 20'000;
  db_test::write_charges(north.path(), lines);
  db_test::write_charges(south.path(), lines / 2);

  std::vector<support::run_result> runs(3);
  {
    std::vector<std::jthread> exports;
    exports.emplace_back([&] { runs[0] = export_house(north.path(), server.conninfo(), "north"); });
    exports.emplace_back([&] { runs[1] = export_house(south.path(), server.conninfo(), "south"); });
    exports.emplace_back([&] { runs[2] = export_house(north.path(), server.conninfo(), "north"); });
  }
  for (const auto& run : runs) EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(runs[1].out, sent_line(lines / 2, "south", lines / 2));
  // One of the two exports of north sent every line, the other none.
  EXPECT_TRUE(
      (runs[0].out == sent_line(lines, "north", lines) && runs[2].out == sent_line(0, "north", lines)) ||
      (runs[2].out == sent_line(lines, "north", lines) && runs[0].out == sent_line(0, "north", lines)))
      << runs[0].out << runs[2].out;
  data::os::database db = server.connect();
  EXPECT_EQ(count_of(db, "north"), std::to_string(lines));
  EXPECT_EQ(count_of(db, "south"), std::to_string(lines / 2));
  EXPECT_TRUE(holds_a_whole_prefix(db, "north"));
}

/// True once the server runs an export's COPY, false when `export_run`
/// ended first.
bool wait_for_copy(data::os::database& db, db_test::running_export& export_run) {
  const std::string copying =
      "select count(*) > 0 from pg_stat_activity where state = 'active' and query like 'copy hotel.%'";
  while (!export_run.ended()) {
    if (db_test::value(db, copying) == "t") return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return false;
}

constexpr long large = 200'000;

// The program killed at random moments of a large export, most of them while
// its COPY runs: the server holds all the lines or none of them after each,
// and the next export sends exactly the rest.
TEST(Export, KilledAtRandomPointsLeavesAWholePrefix) {
  const db_test::scratch_database server;
  const support::scoped_temp_dir dir{"hotel-export-"};
  db_test::write_charges(dir.path(), large);
  {
    // The schema made by another house's export, so that every attempt finds it.
    const support::scoped_temp_dir other{"hotel-export-"};
    db_test::write_charges(other.path(), 1);
    ASSERT_EQ(export_house(other.path(), server.conninfo(), "south").status, 0);
  }
  data::os::database db = server.connect();
  const unsigned seed = std::random_device{}();
  std::mt19937 random(seed);
  std::uniform_int_distribution<int> pause_ms(0, 300);
  SCOPED_TRACE("seed " + std::to_string(seed));
  int killed_copying = 0;
  for (int attempt = 0; attempt < 6; ++attempt) {
    db_test::running_export export_run(dir.path(), server.conninfo(), "north");
    // The first attempt is killed before it reaches the server.
    const bool copying = attempt > 0 && wait_for_copy(db, export_run);
    if (attempt > 0) std::this_thread::sleep_for(std::chrono::milliseconds(pause_ms(random)));
    const bool ended_first = export_run.ended();
    export_run.kill();
    const int status = export_run.wait();
    if (copying && !ended_first) ++killed_copying;
    ASSERT_TRUE(holds_a_whole_prefix(db, "north")) << "attempt " << attempt << " status " << status;
    const std::string held = count_of(db, "north");
    ASSERT_TRUE(held == "0" || held == std::to_string(large)) << held;
    if (held != "0") break;
  }
  EXPECT_GT(killed_copying, 0) << "no kill fell while the COPY ran";

  const auto run = export_house(dir.path(), server.conninfo(), "north");
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_TRUE(run.out == sent_line(large, "north", large) || run.out == sent_line(0, "north", large))
      << run.out;
  EXPECT_EQ(count_of(db, "north"), std::to_string(large));
  EXPECT_TRUE(holds_a_whole_prefix(db, "north"));
  EXPECT_EQ(db_test::value(db, "select sum(amount)::text from hotel.branch_charges where house = 'north'"),
            std::to_string(large * (large + 1) / 2) + ".00");
}

// The server stopped at once while an export's COPY runs: the export fails
// and says so, the server keeps none of its lines, and once the server is
// back the next export sends every line.
TEST(Export, ServerStoppedMidTransactionKeepsNoneAndTheNextExportSendsAll) {
  const support::scoped_temp_dir dir{"hotel-export-"};
  db_test::own_server own(dir.path() / "server.state");
  const std::string conninfo = db_test::conninfo_of(own.folder(), "postgres");
  const support::scoped_temp_dir house{"hotel-export-"};
  db_test::write_charges(house.path(), large);
  // A first part sent before.
  {
    const support::scoped_temp_dir first{"hotel-export-"};
    db_test::write_charges(first.path(), 1000);
    ASSERT_EQ(export_house(first.path(), conninfo, "north").status, 0);
  }
  {
    db_test::running_export export_run(house.path(), conninfo, "north");
    data::os::database watcher = db_test::connect(conninfo);
    ASSERT_TRUE(wait_for_copy(watcher, export_run)) << "the export ended before its COPY was seen";
    own.kill();
    EXPECT_EQ(export_run.wait(), 1);
  }
  own.restart();
  data::os::database db = db_test::connect(conninfo);
  EXPECT_EQ(count_of(db, "north"), "1000");

  const auto run = export_house(house.path(), conninfo, "north");
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, sent_line(large - 1000, "north", large));
  EXPECT_TRUE(holds_a_whole_prefix(db, "north"));
}

}  // namespace
