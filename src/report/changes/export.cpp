#include "report/changes/export.h"

#include <algorithm>
#include <cstdint>
#include <istream>
#include <nlohmann/json.hpp>
#include <optional>
#include <ostream>
#include <set>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include "data/books/journal.h"
#include "data/books/journal_chain.h"
#include "data/books/journal_reading.h"
#include "data/check/chain_check.h"
#include "data/platform/database.h"
#include "data/records/exit_status.h"
#include "data/records/files.h"
#include "data/records/number_text.h"
#include "data/records/record_io.h"
#include "data/records/records.h"
#include "data/rules/calendar.h"
#include "data/rules/rules.h"
#include "report/reads/command_files.h"
#include "report/reads/document.h"
#include "report/reads/server_books.h"
#include "report/reads/server_sql.h"

namespace report {

namespace {

using json = nlohmann::json;

// ---- a line's fields as JSON: the kind's fields() walked, as the line holds them ----

json item_json(std::int32_t v) { return v; }
json item_json(double v) { return v; }
json item_json(char v) { return json_text(std::string_view(&v, 1)); }
json item_json(const std::string& v) { return json_text(v); }
json item_json(const data::reason_text& v) { return json_text(v.text); }
json item_json(const data::note_text& v) { return json_text(v.text); }

template <typename Tuple>
json items_json(const Tuple& items);

template <data::record R>
json item_json(const R& r) {
  return items_json(fields(r));
}

/// A list of records, as a line holds their count and then each one.
template <typename R>
json item_json(const std::vector<R>& list) {
  json items = json::array();
  for (const R& r : list) items.push_back(item_json(r));
  return items;
}

template <typename Tuple>
json items_json(const Tuple& items) {
  json list = json::array();
  std::apply([&list](const auto&... item) { (list.push_back(item_json(item)), ...); }, items);
  return list;
}

// ---- the figures the rules give a line, to the cent ----------------------------

json bill_json(const data::rules::bill_amounts& b) {
  return {{"sub_total", data::to_cent(b.sub_total)},
          {"discount", data::to_cent(b.discount)},
          {"tax", data::to_cent(b.tax)},
          {"service_tax", data::to_cent(b.service_tax)},
          {"total", data::to_cent(b.total)}};
}

json charge_json(const data::charge_record& c) {
  return {{"amount", data::to_cent(c.amount)}, {"fee", data::to_cent(c.fee)}};
}

json pay_json(const data::payroll_record& p) {
  return {{"deduction", data::to_cent(p.deduction)}, {"pay_roll", data::to_cent(p.pay_roll)}};
}

json salon_json(const data::party_record& p) {
  return {{"total", data::to_cent(data::rules::salon_total(p.duration, p.price_per_hour))}};
}

json amounts_json(const data::entry_body& body) {
  return std::visit(
      [](const auto& e) -> json {
        using E = std::decay_t<decltype(e)>;
        if constexpr (std::is_same_v<E, data::booking_entry>) {
          return {{"stay", data::to_cent(data::rules::stay_charge(e.guest.charge_per_day, e.guest.days))}};
        } else if constexpr (std::is_same_v<E, data::checkout_entry> ||
                             std::is_same_v<E, data::refund_entry>) {
          return bill_json(e.bill);
        } else if constexpr (std::is_same_v<E, data::salon_entry> ||
                             std::is_same_v<E, data::cancel_salon_entry>) {
          return salon_json(e.party);
        } else if constexpr (std::is_same_v<E, data::no_show_fee_entry>) {
          return {{"fee", data::to_cent(e.fee)}};
        } else if constexpr (std::is_same_v<E, data::charge_entry>) {
          return charge_json(e.charge);
        } else if constexpr (std::is_same_v<E, data::reverse_entry>) {
          return charge_json(e.reversal);
        } else if constexpr (std::is_same_v<E, data::payroll_entry> ||
                             std::is_same_v<E, data::correct_payroll_entry>) {
          return pay_json(e.entry);
        } else {
          return json::object();
        }
      },
      body);
}

// ---- COPY's text format ---------------------------------------------------------

/// Appends `text` as one value of COPY's text format.
void append_value(std::string& row, std::string_view text) {
  for (const char c : text) {
    switch (c) {
      case '\\':
        row += "\\\\";
        break;
      case '\t':
        row += "\\t";
        break;
      case '\n':
        row += "\\n";
        break;
      case '\r':
        row += "\\r";
        break;
      default:
        row += c;
    }
  }
}

constexpr std::string_view copy_sql =
    "copy hotel.journal_lines (house, line, time, day, \"user\", terminal, kind, hash, fields, amounts) "
    "from stdin";

/// Appends the row of journal line `number`, `entry` with the chain's hash
/// `hash` (empty for none), to the COPY's data.
void append_row(std::string& data, const std::string& house, std::int64_t number,
                const data::journal_entry& e, std::string_view hash) {
  const auto value = [&data](std::string_view text) {
    append_value(data, text);
    data += '\t';
  };
  value(house);
  value(std::to_string(number));
  value(e.time);
  value(std::string_view(e.time).substr(0, data::day_text_length));
  value(json_text(e.user));
  value(json_text(e.terminal));
  value(data::kind_name(e.body));
  if (hash.empty()) {
    data += "\\N\t";
  } else {
    value(hash);
  }
  value(std::visit([](const auto& k) { return items_json(fields(k)); }, e.body).dump());
  append_value(data, amounts_json(e.body).dump());
  data += '\n';
}

/// True for a time as the journal writes it, 2026-12-24T15:04:05+01:00, of
/// a day of the calendar and a time of day: what the server reads as a
/// timestamptz. A hand edit may leave another, which the server would refuse
/// without naming the line.
bool readable_time(std::string_view time) {
  constexpr std::string_view form = "dddd-dd-ddTdd:dd:dd+dd:dd";
  if (time.size() != form.size() || !data::day_of_time(time)) return false;
  for (std::size_t i = 0; i < form.size(); ++i) {
    const char c = time[i];
    const bool fits = form[i] == 'd'   ? c >= '0' && c <= '9'
                      : form[i] == '+' ? c == '+' || c == '-'
                                       : c == form[i];
    if (!fits) return false;
  }
  const auto two = [time](std::size_t at) { return (time[at] - '0') * 10 + (time[at + 1] - '0'); };
  return two(11) < 24 && two(14) < 60 && two(17) < 60 && two(20) < 24 && two(23) < 60;
}

/// The COPY's data is sent in blocks of about this size.
constexpr std::size_t block_size = std::size_t{1} << 16;

/// What the export found in the journal.
struct journal_read {
  std::int64_t lines = 0;  ///< lines of the journal
  std::int64_t sent = 0;   ///< of them after the server's last, sent
  std::int64_t last = 0;   ///< the number of the last line sent
  std::string refusal;     ///< why nothing may be sent, when a line does not read
};

/// The journal's lines that the server holds, checked against it: the chain
/// linked again up to the server's last line, each break of it below that
/// line acknowledged by a reseal line the server holds too, and the hash the
/// server holds for its last line the one the journal's line holds. A line
/// changed, removed or added below the server's last line shows as one of
/// these; the lines before a journal's chain began have no hash, and are
/// not checked.
class held_lines {
 public:
  held_lines(std::int64_t held, std::optional<std::string> held_hash)
      : held_(held), held_hash_(std::move(held_hash)) {}

  /// Takes line `number` of those the server holds; false, with the refusal
  /// in `refusal`, when it is the server's last and the journal shows changed.
  bool take(std::string_view line, std::int64_t number, std::string& refusal) {
    const bool linked =
        chain_.next(line, number, [this](const data::chain_break& b) { breaks_.push_back(b); });
    if (!linked) {
      refusal = "the chain of " + std::string(data::journal_file) + " could not be hashed";
      return false;
    }
    data::line_head head;
    if (data::read_head(line, head) && head.kind == data::reseal_entry::kind &&
        data::parse_entry(line, entry_) == data::outcome::done) {
      const auto& r = std::get<data::reseal_entry>(entry_.body);
      acknowledged_.emplace(r.line, r.found, r.expected);
    }
    if (number == held_) return last(line, refusal);
    return true;
  }

 private:
  bool last(std::string_view line, std::string& refusal) const {
    for (const data::chain_break& b : breaks_) {
      if (!acknowledged_.contains({b.line, b.found, b.expected})) {
        refusal = data::describe(b) + "; the server holds the journal up to line " + std::to_string(held_);
        return false;
      }
    }
    const std::string_view hash = data::split_chain(line).hash;
    if (held_hash_ && hash != *held_hash_) {
      refusal = std::string(data::journal_file) + " line " + std::to_string(held_) +
                ": the line the server holds there has the hash " + *held_hash_ + ", this one " +
                (hash.empty() ? std::string(data::no_hash_found) : std::string(hash)) +
                ": the journal was changed at or before that line";
      return false;
    }
    return true;
  }

  std::int64_t held_;
  std::optional<std::string> held_hash_;
  data::chain_check chain_;
  std::vector<data::chain_break> breaks_;
  std::set<std::tuple<std::int64_t, std::string, std::string>> acknowledged_;
  data::journal_entry entry_;
};

/// Sends the lines of `journal` after the server's through `send`, each as
/// one row of house `house`, once the lines the server holds are found as it
/// holds them. Stops at a line that does not read whole, or of a kind this
/// program does not know: the server must hold every line, in order, or
/// none.
bool send_lines(data::snapshot& journal, const std::string& house, held_lines& held, std::int64_t held_count,
                const data::os::database::copy_sender& send, journal_read& read) {
  // Lines are numbered as hotel check numbers them, blank ones too, which
  // the program never writes and which go to the server as no row.
  data::line_reader lines(journal);
  std::string block;
  data::journal_entry entry;
  std::string_view line;
  while (lines.next(line)) {
    read.lines = lines.number();
    if (read.lines <= held_count) {
      if (!held.take(line, read.lines, read.refusal)) return false;
      continue;
    }
    if (data::is_blank_line(line)) continue;
    const data::outcome parsed = data::parse_entry(line, entry);
    if (parsed != data::outcome::done || !readable_time(entry.time)) {
      read.refusal = std::string(data::journal_file) + " line " + std::to_string(read.lines);
      if (parsed == data::outcome::unknown_kind) {
        read.refusal += " is of a kind this program does not know";
      } else if (parsed == data::outcome::damaged) {
        read.refusal += " does not read whole (hotel check tells more)";
      } else {
        read.refusal += " has no time of the form 2026-12-24T15:04:05+01:00";
      }
      return false;
    }
    append_row(block, house, read.lines, entry, data::split_chain(line).hash);
    ++read.sent;
    read.last = read.lines;
    if (block.size() >= block_size) {
      if (!send(block)) return false;
      block.clear();
    }
  }
  if (lines.failed()) {
    read.refusal = std::string(data::journal_file) + " could not be read";
    return false;
  }
  return block.empty() || send(block);
}

/// Creates the schema when the server has none, under a lock of its own so
/// that two houses exporting at once do not both create it: false, with the
/// line on `err`, when it cannot be had or is a newer program's.
bool prepare_schema(data::os::database& db, std::ostream& err) {
  data::os::database_status status = db.run("begin");
  if (status.ok) status = db.run("select pg_advisory_xact_lock(hashtextextended('hotel schema', 0))");
  if (!status.ok) {
    server_fault(err, "the server's schema hotel could not be checked", status);
    return false;
  }
  const schema_state state = read_schema(db, err);
  if (state == schema_state::newer || state == schema_state::unreadable) return false;
  // An older schema is brought up to date as a missing one is made: the file
  // creates what is not there yet and makes every view anew.
  if (state == schema_state::missing || state == schema_state::older) {
    status = db.run(schema_sql);
    if (status.ok) status = db.run(group_reports_sql);
    if (!status.ok) {
      server_fault(err, "the schema hotel could not be created on the server", status);
      return false;
    }
  }
  status = db.run("commit");
  if (!status.ok) server_fault(err, "the schema hotel could not be created on the server", status);
  return status.ok;
}

/// A house's name as the server keys it: a word of the command line, not empty.
bool valid_house(std::string_view house) {
  return !house.empty() && house.find_first_of("\t\n\r") == std::string_view::npos;
}

}  // namespace

int export_books(const std::string& conninfo, const std::string& house, std::ostream& out,
                 std::ostream& err) {
  if (!data::os::database_supported()) return no_server_client(err, "export");
  if (!valid_house(house)) {
    err << "hotel: export --house takes a name of one line, not '" << shown_text(house) << "'\n"
        << std::flush;
    return data::exit_status::usage;
  }
  command_files files;
  if (!take_snapshot(std::nullopt, true, files, err)) return data::exit_status::failed;
  data::snapshot& journal = *files.journal;
  if (cannot_open(journal)) {
    err << "hotel: " << data::journal_file << " could not be read\n" << std::flush;
    return data::exit_status::failed;
  }
  std::optional<data::os::database> db = connect_to(conninfo, err);
  if (!db || !prepare_schema(*db, err)) return data::exit_status::failed;

  const std::string key = json_text(house);
  const std::vector<std::string> parameters{key};
  data::os::database_rows rows;
  // One export of a house at a time: a second waits, then sends what the first did not.
  data::os::database_status status = db->run("begin");
  if (status.ok) status = db->run("select pg_advisory_xact_lock(hashtextextended($1, 1))", parameters);
  if (status.ok) {
    status = db->run("select line, hash from hotel.journal_lines where house = $1 order by line desc limit 1",
                     parameters, &rows);
  }
  if (!status.ok) {
    server_fault(err, "the server's lines of house " + key + " could not be read", status);
    return data::exit_status::failed;
  }
  const std::int64_t held = rows.empty() ? 0 : std::stoll(rows.front().front().value_or("0"));
  held_lines held_check(held, rows.empty() ? std::nullopt : rows.front().at(1));

  journal_read read;
  if (!journal.missing()) {
    status = db->copy_in(
        copy_sql,
        [&](const data::os::database::copy_sender& send) {
          return send_lines(journal, key, held_check, held, send, read);
        },
        "the export was abandoned");
  }
  if (!read.refusal.empty()) {
    err << "hotel: " << read.refusal << ": nothing was sent\n" << std::flush;
    return data::exit_status::failed;
  }
  if (!status.ok) {
    server_fault(err, "the server did not take the journal's lines; nothing was sent", status);
    return data::exit_status::failed;
  }
  if (read.lines < held) {
    err << "hotel: the server holds " << held << " lines of house " << key << ", " << data::journal_file
        << " only " << read.lines << ": nothing was sent; is this the folder of house " << key << "?\n"
        << std::flush;
    return data::exit_status::failed;
  }
  status = db->run("commit");
  if (!status.ok) {
    server_fault(err,
                 "the server did not confirm the " + std::to_string(read.sent) +
                     " lines sent; the next export sends whatever it does not hold",
                 status);
    return data::exit_status::failed;
  }
  out << "Sent " << read.sent << " journal lines of house " << key << "; the server holds ";
  if (const std::int64_t last = std::max(held, read.last); last == 0) {
    out << "none of them.\n";
  } else {
    out << "the journal up to line " << last << ".\n";
  }
  out.flush();
  return data::exit_status::done;
}

}  // namespace report
