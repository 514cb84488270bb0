// libFuzzer target: a whole session. The input is what the clerk types, fed
// to the main menu on a console over string streams (no colour, key waits
// read from the same input), with the data files seeded in a scratch
// directory. After the input has ended, every data file must hold whole
// records in the program's own written form, ending with a line feed, and
// what the screens promise of their files must hold:
//
// - information.txt: one record per room, of type S, D or T, in its type's range;
// - party.txt: one record per date;
// - accounting.txt: one record per job letter S, C or M;
// - shipping.txt: branches Taxi and Shipper only;
// - words without control characters, and no scratch file left behind.
//
// The main menu's Q ends the process, which would end the fuzzing: every q
// and Q of the input is typed as x instead. The screens' own Q choices are
// thereby left out; the unit and end-to-end tests cover them.

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <fstream>
#include <optional>
#include <set>
#include <sstream>
#include <streambuf>
#include <string>
#include <string_view>

#include "console/console.h"
#include "data/records/file_procedures.h"
#include "data/records/files.h"
#include "data/records/record_io.h"
#include "data/records/records.h"
#include "files.h"
#include "fuzz_support.h"
#include "screens/hotel.h"

namespace {

/// Takes every byte and keeps none: the screens' output is formatted in full
/// and then dropped.
class discard_buffer : public std::streambuf {
 protected:
  int_type overflow(int_type ch) override { return traits_type::not_eof(ch); }
  std::streamsize xsputn(const char* /*text*/, std::streamsize count) override { return count; }
};

constexpr std::string_view seeded_guests =
    "101 Anna Berg Oslo 555 S 150 3\n205 Jon Lie Bergen 777 D 99.5 2\n402 Eva Dahl Molde 12 T 80 1\n";
constexpr std::string_view seeded_parties = "3 100 12/05\n";
constexpr std::string_view seeded_payroll = "S 10 16 64\nC 8 10.8 43.2\n";
constexpr std::string_view seeded_charges = "Taxi 100 10\nShipper 50 55\n";

bool plain_word(const std::string& word) {
  return std::none_of(word.begin(), word.end(), [](char c) {
    const auto byte = static_cast<unsigned char>(c);
    return byte < 0x20 || byte == 0x7f;
  });
}

/// Reads the whole file as records of R, requiring that it holds nothing
/// else and is exactly their written lines; hands each record to `check`.
template <data::record R, typename F>
void check_file(std::string_view name, F check) {
  const std::optional<std::string> read = support::read_file_if_there(name);
  if (!read) return;
  const std::string& content = *read;
  fuzz::require(content.empty() || content.back() == '\n', "a data file does not end with a line feed");
  std::string lines;
  std::ifstream in;
  const auto pass = data::read_pass<R>(in, name, [&](const R& r) {
    data::append_record_line(lines, r);
    check(r);
  });
  fuzz::require(pass.ended == data::outcome::done, "a data file holds a line that is not a whole record");
  fuzz::require(lines == content, "a data file holds a record not in its written form");
}

struct room_range {
  char type;
  std::int32_t first;
  std::int32_t last;
};
constexpr std::array<room_range, 3> ranges{{{'S', 100, 199}, {'D', 200, 399}, {'T', 400, 499}}};

void check_files() {
  std::set<std::int32_t> rooms;
  check_file<data::guest_record>(data::information_file, [&](const data::guest_record& g) {
    const auto* range = std::find_if(ranges.begin(), ranges.end(),
                                     [&g](const room_range& r) { return r.type == g.room_type; });
    fuzz::require(range != ranges.end(), "a guest record of no room type");
    fuzz::require(range->first <= g.room && g.room <= range->last, "a guest record outside its type's range");
    fuzz::require(rooms.insert(g.room).second, "two guest records of one room");
    fuzz::require(plain_word(g.first_name) && plain_word(g.family_name) && plain_word(g.city) &&
                      plain_word(g.telephone),
                  "a guest word holds a control character");
  });
  std::set<std::string> dates;
  check_file<data::party_record>(data::party_file, [&](const data::party_record& p) {
    fuzz::require(dates.insert(p.date).second, "two party records of one date");
    fuzz::require(plain_word(p.date), "a date holds a control character");
  });
  std::set<char> jobs;
  check_file<data::payroll_record>(data::accounting_file, [&](const data::payroll_record& r) {
    fuzz::require(r.job == 'S' || r.job == 'C' || r.job == 'M', "a payroll record of no job");
    fuzz::require(jobs.insert(r.job).second, "two payroll records of one job");
  });
  check_file<data::charge_record>(data::shipping_file, [](const data::charge_record& c) {
    fuzz::require(c.branch == "Taxi" || c.branch == "Shipper", "a charge record of no branch");
  });
  fuzz::require(!fuzz::file_exists(data::rooms_file), "a scratch file was left behind");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
  const fuzz::in_scratch_directory here;
  fuzz::remove_program_files();
  fuzz::seed_file(data::information_file, seeded_guests);
  fuzz::seed_file(data::party_file, seeded_parties);
  fuzz::seed_file(data::accounting_file, seeded_payroll);
  fuzz::seed_file(data::shipping_file, seeded_charges);

  std::string typed(reinterpret_cast<const char*>(bytes), size);
  std::replace_if(
      typed.begin(), typed.end(), [](char c) { return c == 'q' || c == 'Q'; }, 'x');
  std::istringstream in(typed);
  discard_buffer screen;
  std::ostream out(&screen);
  console::console con(in, out, false);
  screens::hotel front_office(con);
  try {
    static_cast<void>(front_office.menu());  // no Q is typed, so it never returns
  } catch (const console::end_of_input&) {
  }
  check_files();
  return 0;
}
