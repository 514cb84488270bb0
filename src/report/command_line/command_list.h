#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <ostream>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "report/reads/document.h"
#include "report/reads/journal_dates.h"

// The commands of the command line, each one row: the words that choose it,
// its synopsis, what it does, what it takes and the function it runs. The
// parse sets each up under its words, the usage lists them in the table's
// order, --help says each one's synopsis, and a test checks the manual's
// synopsis against them. A new command is a row of the table (commands() in
// command_line.cpp) and its function: a report's beside the table, a
// correction's in correction_commands.cpp.

namespace report {

/// What the parse of the chosen command fills in. A command reads only what
/// its row's parameters name; the rest keep these values.
struct command_input {
  bool csv = false;
  bool json = false;
  std::array<std::string, 2> words;      ///< the command's word arguments, in order
  std::string date;                      ///< a report's DATE: today unless given
  std::vector<std::string> room_words;   ///< the rooms of a bill, as typed
  std::optional<std::string> room_word;  ///< --room, as typed
  std::vector<std::int32_t> rooms;       ///< the rooms of a bill, once read
  journal_filter filter;                 ///< --from, --to and --room, once read
  std::optional<std::string> reason;
  /// The named options of a command's own (--arrive, --first ...), each as typed, by its name.
  std::map<std::string, std::optional<std::string>, std::less<>> options;
  std::string db;     ///< --db: the group's server, as libpq takes it
  std::string house;  ///< --house: the house's name on the group's server
  bool help = false;
  std::optional<std::string> nights_word;  ///< --nights, as typed
  std::int32_t nights = 0;                 ///< --nights, once read; 0 when not given
  std::optional<std::string> type_word;    ///< --type, as typed
  std::optional<char> room_type;           ///< --type, once read: 'S', 'D' or 'T'

  /// The form --csv or --json chose, text without either.
  [[nodiscard]] form chosen_form() const {
    if (csv) return form::csv;
    return json ? form::json : form::text;
  }
};

/// One thing a command takes after its words. The parse takes each as it
/// was typed; the numbers and dates are read after it, by the program's own
/// rules, and a word that does not read is told in the program's words.
struct parameter {
  enum class kind {
    word,       ///< the next of `words`
    date,       ///< `date`, checked to be a date
    rooms,      ///< `rooms`, one or more room numbers
    from_date,  ///< --from into the filter, checked to be a date
    to_date,    ///< --to into the filter, checked to be a date
    room,       ///< --room into the filter, a room number
    reason,     ///< --reason
    nights,     ///< --nights: `nights`, a number of nights
    room_type,  ///< --type: `room_type`, a room type's letter in either case
    option,     ///< a named option of the command's own, into `options`, as typed
    db,         ///< --db, the group's server
    house,      ///< --house, the house's name on the server
  };
  kind what;
  std::string_view name;  ///< as the usage names it: "N", "--from"
  /// What it is, as the messages say it: "bill needs a room number",
  /// "--from takes a date YYYY-MM-DD, not 'x'".
  std::string_view about;
  bool required = false;
};

/// Where the usage lists a command: the commands that read, the
/// corrections that change the books, the reservations of rooms ahead, the
/// day close, or the group's books on its server.
enum class command_part { reading, correction, reservation, close, server };

/// The forms a command writes: text alone, or text, --csv or --json.
enum class command_forms { text, csv_or_json };

struct command {
  std::string_view words;      ///< "report day": the words of its groups, then the command's own
  std::string_view arguments;  ///< what follows the words in the synopsis: "[DATE]"
  std::string_view about;      ///< what it does, on its line of the usage
  command_part part;
  command_forms forms;
  std::vector<parameter> parameters;
  int (*run)(const command_input&, std::ostream&, std::ostream&);
  /// What its --help says below the synopsis; a command without it takes no --help.
  std::string (*details)(const command&) = nullptr;
};

/// "report day [DATE]": the words and what follows them.
[[nodiscard]] std::string synopsis(const command& c);

/// Every command, in the usage's order.
[[nodiscard]] std::span<const command> commands();

/// A word that gathers commands: `report`, `cancel`, `reverse`, `correct`, `change`, `group`.
struct command_group {
  std::string_view word;
  std::string_view about;
};

inline constexpr std::array<command_group, 6> command_groups{{
    {"report", "write a report"},
    {"cancel", "cancel a booking or a reservation"},
    {"reverse", "undo a charge"},
    {"correct", "correct a total"},
    {"change", "change a stay"},
    {"group", "the group's books on its server"},
}};

/// What is wrong with a number word of the command line.
enum class number_fault {
  missing,       ///< no word at all
  not_digits,    ///< a word that is not all digits
  out_of_range,  ///< digits, but 0 or more than any number can be
};

/// A whole number of the command line that names a room, a receipt or a
/// charge: digits only, from 1 on.
[[nodiscard]] std::variant<std::int32_t, number_fault> read_number(std::string_view word);

}  // namespace report
