// Words of the files that are not UTF-8 (a Latin-1 letter of an older file or
// a hand edit) through every report's JSON form: the JSON stays valid, each
// such byte is carried as the character of its own number, and no report
// ends any other way than its own.

#include <gtest/gtest.h>

#include <cstddef>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "command_run.h"
#include "files.h"
#include "scoped_temp_dir.h"

namespace {

using nlohmann::json;
using support::write_file;

TEST(StoredBytes, EveryJsonReportCarriesALatin1ByteAsItsCharacter) {
  const support::scoped_temp_dir dir{"hotel-bytes-"};
  // "M\xfcller" is Müller in Latin-1; the salon's date is a word typed so.
  write_file(dir / "information.txt", "101 Ann M\xfcller Rome 555 S 150 3\n");
  write_file(dir / "party.txt", "3 100 Silvester\xfc\n");
  write_file(dir / "journal.txt",
             "2026-12-23T09:00:00+01:00 ann pts/1 booking 101 Ann M\xfcller Rome 555 S 150 3\n"
             "2026-12-23T09:30:00+01:00 ann pts/1 salon 3 100 Silvester\xfc\n");
  const std::vector<std::vector<std::string>> commands{
      {"report", "rooms", "--json"},
      {"report", "salon", "--json"},
      {"report", "day", "2026-12-23", "--json"},
      {"report", "departures", "2026-12-26", "--json"},
      {"report", "receipts", "--json"},
      {"report", "journal", "--json"},
      {"report", "payroll", "--json"},
      {"report", "income", "--json"},
      {"bill", "101", "--json"},
      {"find", "ann", "--json"},
  };
  for (const auto& args : commands) {
    const std::string name = args[0] + ' ' + args[1];
    const support::run_result result = support::run_in(dir.path(), args);
    EXPECT_EQ(result.status, 0) << name << ": " << result.err;
    EXPECT_TRUE(json::accept(result.out)) << name << ": " << result.out;
  }
  // The byte 0xFC is carried as U+00FC, which UTF-8 writes C3 BC.
  const json rooms = json::parse(support::run_in(dir.path(), {"report", "rooms", "--json"}).out);
  EXPECT_EQ(rooms.at("rooms").at(0).at("family_name"), "M\u00fcller");
  const json salon = json::parse(support::run_in(dir.path(), {"report", "salon", "--json"}).out);
  EXPECT_EQ(salon.at("salon").at(0).at("date"), "Silvester\u00fc");
  // UTF-8 of the files passes as it stands, and the text form keeps the bytes.
  write_file(dir / "information.txt", "101 Ann M\xc3\xbcller Rome 555 S 150 3\n");
  const json utf8 = json::parse(support::run_in(dir.path(), {"report", "rooms", "--json"}).out);
  EXPECT_EQ(utf8.at("rooms").at(0).at("family_name"), "M\u00fcller");
}

/// The columns of a line of ASCII and 漢 alone, as a terminal draws it.
std::size_t drawn_columns(std::string_view line) {
  std::size_t columns = 0;
  for (std::size_t at = 0; at < line.size(); ++columns) {
    const bool kanji = static_cast<unsigned char>(line[at]) == 0xE6;
    columns += kanji ? 1 : 0;
    at += kanji ? 3 : 1;
  }
  return columns;
}

TEST(StoredBytes, WideLettersKeepEveryTextReportTo80Columns) {
  const support::scoped_temp_dir dir{"hotel-wide-"};
  std::string kanji;
  for (int i = 0; i < 20; ++i) kanji += "\xe6\xbc\xa2";  // 漢, two columns each
  const std::string guest = "101 " + kanji + ' ' + kanji + ' ' + kanji + ' ' + kanji + " S 150 3";
  write_file(dir / "information.txt", guest + '\n');
  write_file(dir / "journal.txt", "2026-12-23T09:00:00+01:00 ann pts/1 booking " + guest + "\n" +
                                      "2026-12-23T10:00:00+01:00 ann pts/1 booking 102 " + kanji +
                                      " B C D S 100 1\n" +
                                      "2026-12-23T11:00:00+01:00 ann pts/1 checkout 1 1 102 " + kanji +
                                      " B C D S 100 1 100 0 15 5 120\n");
  const std::vector<std::vector<std::string>> commands{
      {"report", "rooms"},
      {"report", "day", "2026-12-23"},
      {"report", "departures", "2026-12-26"},
      {"report", "journal"},
      {"report", "receipts"},
      {"receipt", "1"},
      {"bill", "101"},
      {"find", "101"},
  };
  for (const auto& args : commands) {
    const support::run_result result = support::run_in(dir.path(), args);
    const std::string name = args[0] + ' ' + args[1];
    EXPECT_TRUE(result.status == 0 || result.status == 1) << name << ": " << result.err;
    std::size_t start = 0;
    for (std::size_t end = result.out.find('\n'); end != std::string::npos;
         end = result.out.find('\n', start = end + 1)) {
      const std::string_view line = std::string_view(result.out).substr(start, end - start);
      EXPECT_LE(drawn_columns(line), 80U) << name << ": " << line;
    }
  }
}

}  // namespace
