#include "data/check/check.h"

#include <algorithm>
#include <cstddef>
#include <fstream>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <tuple>
#include <unordered_map>
#include <utility>
#include <variant>

#include "data/books/folder_lock.h"
#include "data/books/intent.h"
#include "data/books/journal.h"
#include "data/books/journal_chain.h"
#include "data/books/journal_reading.h"
#include "data/check/chain_check.h"
#include "data/check/number_series.h"
#include "data/platform/file_system.h"
#include "data/records/files.h"
#include "data/records/record_io.h"
#include "data/records/room_types.h"
#include "data/records/stored_values.h"

namespace data {

namespace {

/// "S, D or T": the items of `list`, each as `word` gives it.
template <typename List, typename W>
std::string one_of(const List& list, W word) {
  std::string text;
  for (std::size_t i = 0; i < list.size(); ++i) {
    if (i != 0) text += i + 1 == list.size() ? " or " : ", ";
    text += word(list[i]);
  }
  return text;
}

std::string at_line(std::string_view file, std::int64_t line) {
  return std::string(file) + " line " + std::to_string(line) + ": ";
}

// ---- what each kind of record is called ------------------------------------

std::string describe(const guest_record& g) { return "room " + std::to_string(g.room); }
std::string describe(const party_record& p) { return "the salon booking of " + p.date; }
std::string describe(const payroll_record& t) { return std::string("job ") + t.job; }
std::string describe(const charge_record& c) {
  return "the " + c.branch + " charge of " + format_real(c.amount);
}

// A record is compared with the books' records of the same key: a room, a
// job, or (for the salon and the charges, which have none) the whole record.
std::string key_of(const guest_record& g) { return std::to_string(g.room); }
std::string key_of(const party_record& p) { return format_record(p); }
std::string key_of(const payroll_record& t) { return {t.job}; }
std::string key_of(const charge_record& c) { return format_record(c); }

// ---- reading ----------------------------------------------------------------

/// Reads the data file `name` into `out`, each record with its line; each
/// damaged line is a finding. Ends done, damaged when a line was damaged,
/// missing, or cannot_open or unreadable when the file is there but could not
/// be read through.
template <record R>
outcome read_stored(std::string_view name, std::vector<record_on_line<R>>& out,
                    std::vector<std::string>& findings) {
  std::ifstream in;
  if (!detail::open_for_pass(in, name)) {
    return detail::may_exist(name) ? outcome::cannot_open : outcome::missing;
  }
  bool damaged = false;
  line_reader lines(*in.rdbuf());
  R current{};
  std::string_view line;
  while (lines.next(line)) {
    const line_check check = parse_line(line, current);
    if (check.whole()) {
      out.push_back({current, lines.number()});
    } else if (check.fault == line_fault::too_long || !is_blank_line(line)) {
      findings.push_back(at_line(name, lines.number()) + data::describe(check));
      damaged = true;
    }
  }
  const bool read = !lines.failed();
  detail::end_pass(in);
  if (!read) return outcome::unreadable;
  return damaged ? outcome::damaged : outcome::done;
}

/// What reading the journal found.
struct journal_read {
  /// done when it was read through; missing, cannot_open or unreadable.
  outcome ended = outcome::missing;
  books replayed;
  std::vector<std::string> findings;
  std::vector<std::string> notes;
  /// The breaks of the chain no reseal acknowledges, in journal order.
  std::vector<chain_break> breaks;
};

/// A break of the chain as a reseal names it: its line and both hashes.
using break_key = std::tuple<std::int64_t, std::string, std::string>;

/// What later lines of journal.txt name, looked for by each line's head
/// before the replay: the receipts its voids and refunds name, nothing when
/// the journal could not be read through, so that the replay keeps every
/// checkout; and the breaks of the chain its reseals acknowledge.
struct named_later {
  std::optional<std::set<std::int32_t>> receipts;
  std::set<break_key> acknowledged;
};

named_later lines_named_later() {
  named_later named;
  std::set<std::int32_t> receipts;
  std::ifstream in;
  journal_pass pass;
  if (!detail::open_journal(in, journal_file, pass)) return named;
  const auto names_later = [](const line_head& head) {
    return head.kind == void_entry::kind || head.kind == refund_entry::kind ||
           head.kind == reseal_entry::kind;
  };
  pass = read_journal(in, names_later, [&](const journal_entry& e) {
    if (const auto* v = std::get_if<void_entry>(&e.body)) receipts.insert(v->receipt);
    if (const auto* r = std::get_if<refund_entry>(&e.body)) receipts.insert(r->refunded);
    if (const auto* r = std::get_if<reseal_entry>(&e.body)) {
      named.acknowledged.emplace(r->line, r->found, r->expected);
    }
  });
  if (records_known(pass.ended)) named.receipts = std::move(receipts);
  return named;
}

/// The sub total the rules give a checkout's rooms, in the bill's order.
double sub_total_of(const checkout_entry& c) {
  double sub_total = 0;
  for (const guest_record& g : c.rooms) sub_total += rules::stay_charge(g.charge_per_day, g.days);
  return sub_total;
}

/// True when the checkout's amounts are those the rules give its rooms, in
/// the form the line holds them.
bool follows_the_rules(const checkout_entry& c) {
  const rules::bill_amounts expected = rules::bill_of(sub_total_of(c));
  const auto same = [](double a, double b) { return format_real(a) == format_real(b); };
  const rules::bill_amounts& a = c.bill;
  return same(a.sub_total, expected.sub_total) && same(a.discount, expected.discount) &&
         same(a.tax, expected.tax) && same(a.service_tax, expected.service_tax) &&
         same(a.total, expected.total);
}

/// Reads journal.txt from its first line, replaying each entry on the books,
/// linking its chain again and following its number series. A line that
/// does not read is a finding, but for a last line without its line feed:
/// that one was cut short by a crash, and is a note, and no link of the
/// chain. A whole last line without a line feed is an entry like any other.
journal_read read_journal_lines() {
  journal_read result;
  // The books keep the checkouts a later line may name, and no others: the
  // files' records and those, not every line.
  named_later later = lines_named_later();
  result.replayed.named_later = std::move(later.receipts);
  std::ifstream in;
  journal_pass pass;
  if (!detail::open_journal(in, journal_file, pass)) {
    result.ended = pass.ended;
    return result;
  }
  std::string line;
  std::int64_t number = 0;
  journal_entry entry;
  chain_check chain;
  bool chain_checked = true;
  series_check series;
  std::int64_t acknowledged = 0;
  const auto on_break = [&](const chain_break& b) {
    if (later.acknowledged.contains(break_key{b.line, b.found, b.expected})) {
      ++acknowledged;
    } else {
      result.findings.push_back(describe(b));
      result.breaks.push_back(b);
    }
  };
  while (std::getline(in, line)) {
    ++number;
    const bool ended = !in.eof();
    if (is_blank_line(line)) {
      chain_checked = chain_checked && chain.next(line, number, on_break);
      continue;
    }
    const outcome reading = parse_entry(line, entry);
    if (reading == outcome::done || ended) {
      chain_checked = chain_checked && chain.next(line, number, on_break);
      line_head head;
      if (read_head(split_chain(line).text, head)) series.next(head, number, result.findings);
    }
    if (reading == outcome::done) {
      replay(result.replayed, entry, number);
      const auto* checkout = std::get_if<checkout_entry>(&entry.body);
      if (checkout != nullptr && !follows_the_rules(*checkout)) {
        result.findings.push_back(at_line(journal_file, number) + "receipt " +
                                  std::to_string(checkout->receipt) +
                                  "'s amounts are not those the rules give its rooms (expected total " +
                                  format_real(rules::bill_of(sub_total_of(*checkout)).total) + ", found " +
                                  format_real(checkout->bill.total) + ")");
      }
    } else if (!ended) {
      result.notes.push_back(at_line(journal_file, number) + "the last line was cut short and is left out");
    } else if (reading == outcome::unknown_kind) {
      result.findings.push_back(at_line(journal_file, number) +
                                "a kind of change this program does not know");
    } else {
      result.findings.push_back(at_line(journal_file, number) + "the line does not read");
    }
  }
  result.ended = in.bad() ? outcome::unreadable : outcome::done;
  if (!chain_checked)
    result.findings.emplace_back("journal.txt: its chain could not be checked: the hash library failed");
  if (acknowledged != 0) {
    result.notes.push_back("journal.txt: " + std::to_string(acknowledged) +
                           (acknowledged == 1 ? " break of its chain is acknowledged by a reseal line"
                                              : " breaks of its chain are acknowledged by reseal lines"));
  }
  return result;
}

// ---- comparing --------------------------------------------------------------

/// A finding and the line it is ordered by.
using placed_finding = std::pair<std::int64_t, std::string>;

struct file_words {
  std::string_view file;
  /// The records have no key of their own: one stored twice may be a record
  /// from before the journal began that the journal's equals.
  bool keyed_by_record;
};

template <record R>
struct key_sides {
  std::vector<const record_on_line<R>*> in_file;
  std::vector<const record_on_line<R>*> in_books;
  std::int64_t last_named = 0;  ///< the last journal line naming the key; 0 for none
};

template <record R>
void compare_file(const file_words& words, const std::vector<record_on_line<R>>& in_file,
                  const std::vector<record_on_line<R>>& in_books, const std::vector<std::int64_t>& broken,
                  const std::map<std::string, std::int64_t>& also_named, replay_start start,
                  comparison& result) {
  std::map<std::string, key_sides<R>> by_key;
  for (const record_on_line<R>& s : in_file) by_key[key_of(s.record)].in_file.push_back(&s);
  // The lines of `broken` are in file order.
  const auto breaks_a_rule = [&broken](const record_on_line<R>& s) {
    return std::binary_search(broken.begin(), broken.end(), s.line);
  };
  for (const record_on_line<R>& j : in_books) {
    key_sides<R>& sides = by_key[key_of(j.record)];
    sides.in_books.push_back(&j);
    sides.last_named = std::max(sides.last_named, j.line);
  }
  for (const auto& [key, line] : also_named) {
    if (const auto found = by_key.find(key); found != by_key.end()) {
      found->second.last_named = std::max(found->second.last_named, line);
    }
  }
  std::vector<placed_finding> found;
  const std::int64_t after_file = in_file.empty() ? 0 : in_file.back().line;
  for (const auto& [key, sides] : by_key) {
    // The books' records of the key by their text, each text's in journal
    // order: a stored record takes the first of its text not yet taken, so
    // those taken are always the first of their text, and `next` says how many.
    struct same_text {
      std::vector<std::size_t> at;
      std::size_t next = 0;
    };
    std::unordered_map<std::string, same_text> by_text;
    for (std::size_t i = 0; i < sides.in_books.size(); ++i) {
      by_text[format_record(sides.in_books[i]->record)].at.push_back(i);
    }
    std::vector<bool> matched(sides.in_books.size(), false);
    std::vector<const record_on_line<R>*> file_left;
    // A record that breaks a rule has its finding already: it takes the
    // books' record it equals, once the others have taken theirs, and is
    // named by no finding here.
    for (const bool broken_pass : {false, true}) {
      for (const auto* s : sides.in_file) {
        if (breaks_a_rule(*s) != broken_pass) continue;
        const auto text = by_text.find(format_record(s->record));
        const bool same = text != by_text.end() && text->second.next < text->second.at.size();
        if (same) matched[text->second.at[text->second.next++]] = true;
        if (!same && !broken_pass) file_left.push_back(s);
      }
    }
    std::vector<const record_on_line<R>*> books_left;
    for (std::size_t i = 0; i < matched.size(); ++i) {
      if (!matched[i]) books_left.push_back(sides.in_books[i]);
    }
    const std::size_t paired = std::min(file_left.size(), books_left.size());
    for (std::size_t i = 0; i < paired; ++i) {
      found.emplace_back(file_left[i]->line, at_line(words.file, file_left[i]->line) +
                                                 describe(file_left[i]->record) +
                                                 " is not as journal.txt line " +
                                                 std::to_string(books_left[i]->line) + " has it");
    }
    for (std::size_t i = paired; i < file_left.size(); ++i) {
      const record_on_line<R>& s = *file_left[i];
      const bool before_journal =
          start == replay_start::from_stored && (sides.last_named == 0 || words.keyed_by_record);
      if (before_journal) {
        ++result.taken_as_stored;
      } else if (sides.last_named == 0) {
        found.emplace_back(
            s.line, at_line(words.file, s.line) + describe(s.record) + " is in no line of journal.txt");
      } else {
        found.emplace_back(s.line, at_line(words.file, s.line) + describe(s.record) +
                                       " is not in the books (journal.txt line " +
                                       std::to_string(sides.last_named) + " last names it)");
      }
    }
    for (std::size_t i = paired; i < books_left.size(); ++i) {
      const record_on_line<R>& j = *books_left[i];
      found.emplace_back(after_file + j.line, at_line(journal_file, j.line) + describe(j.record) +
                                                  " is not in " + std::string(words.file));
    }
  }
  std::stable_sort(found.begin(), found.end(),
                   [](const placed_finding& a, const placed_finding& b) { return a.first < b.first; });
  for (auto& [line, text] : found) result.findings.push_back(std::move(text));
}

}  // namespace

// ---- the hotel's rules -------------------------------------------------------

std::string known_room_types() {
  return one_of(room_types, [](const room_type& t) { return std::string(1, t.letter); });
}
std::string known_jobs() {
  return one_of(job_letters, [](char c) { return std::string(1, c); });
}
std::string known_branches() {
  return one_of(branch_words, [](std::string_view w) { return std::string(w); });
}

rule_findings check_rules(const stored_files& files) {
  rule_findings result;
  const auto broken = [&result](std::vector<std::int64_t>& lines, std::string_view file, std::int64_t line,
                                const std::string& what) {
    result.findings.push_back(at_line(file, line) + what);
    lines.push_back(line);
  };
  std::map<std::int32_t, std::int64_t> first_of_room;
  for (const record_on_line<guest_record>& s : files.guests) {
    const guest_record& g = s.record;
    const std::int64_t line = s.line;
    const auto type = std::find_if(room_types.begin(), room_types.end(),
                                   [&g](const room_type& t) { return t.letter == g.room_type; });
    const auto [first, inserted] = first_of_room.try_emplace(g.room, line);
    if (type == room_types.end()) {
      broken(result.guests_broken, information_file, line,
             std::string("room type ") + g.room_type + " is not " + known_room_types());
    } else if (g.room < type->first_room || g.room > type->last_room) {
      broken(result.guests_broken, information_file, line,
             describe(g) + " is not a room of type " + type->letter + " (" +
                 std::to_string(type->first_room) + "-" + std::to_string(type->last_room) + ")");
    } else if (!inserted) {
      broken(result.guests_broken, information_file, line,
             describe(g) + " is booked twice (first on line " + std::to_string(first->second) + ")");
    }
  }
  std::map<char, std::int64_t> first_of_job;
  for (const auto& [t, line] : files.totals) {
    const auto [first, inserted] = first_of_job.try_emplace(t.job, line);
    if (std::find(job_letters.begin(), job_letters.end(), t.job) == job_letters.end()) {
      broken(result.totals_broken, accounting_file, line,
             std::string("job ") + t.job + " is not " + known_jobs());
    } else if (!inserted) {
      broken(result.totals_broken, accounting_file, line,
             std::string("job ") + t.job + " is on two lines (first on line " +
                 std::to_string(first->second) + ")");
    }
  }
  for (const auto& [c, line] : files.charges) {
    if (std::find(branch_words.begin(), branch_words.end(), c.branch) == branch_words.end()) {
      broken(result.charges_broken, shipping_file, line,
             "branch " + c.branch + " is not " + known_branches());
    }
  }
  return result;
}

// ---- the books ----------------------------------------------------------------

comparison compare_with_books(const stored_files& files, const books& replayed, replay_start start,
                              const files_known& known, const rule_findings& broken) {
  comparison result;
  for (const replay_gap& gap : replayed.gaps) {
    const std::string number = std::to_string(gap.number);
    const auto finding = [&](std::string_view what) {
      result.findings.push_back(at_line(journal_file, gap.line) + std::string(what));
    };
    switch (gap.missing) {
      case replay_gap::what::receipt_not_taken:
        finding("void of receipt " + number + ", which no checkout took");
        continue;
      case replay_gap::what::refunded_not_taken:
        finding("refund of receipt " + number + ", which no checkout took");
        continue;
      case replay_gap::what::room_not_held:
      case replay_gap::what::booking_not_held:
      case replay_gap::what::salon_not_held:
      case replay_gap::what::charge_not_held:
        break;
    }
    if (start == replay_start::from_stored) {
      ++result.began_late;
      continue;
    }
    switch (gap.missing) {
      case replay_gap::what::room_not_held:
        if (known.guests) {
          finding("the checkout removes room " + number + ", which the books do not hold");
        }
        break;
      case replay_gap::what::booking_not_held:
        if (known.guests) {
          finding("the cancel removes room " + number + ", which the books do not hold");
        }
        break;
      case replay_gap::what::salon_not_held:
        if (known.parties) {
          finding("the cancel removes a salon booking the books do not hold");
        }
        break;
      case replay_gap::what::charge_not_held:
        if (known.charges) {
          finding("the reversal names charge " + number + ", which the books do not hold");
        }
        break;
      case replay_gap::what::receipt_not_taken:
      case replay_gap::what::refunded_not_taken:
        break;
    }
  }
  std::map<std::string, std::int64_t> rooms_left;
  for (const auto& [room, line] : replayed.left) rooms_left.emplace(std::to_string(room), line);
  const std::map<std::string, std::int64_t> none;
  if (known.guests) {
    compare_file({information_file, false}, files.guests, replayed.guests, broken.guests_broken, rooms_left,
                 start, result);
  }
  if (known.parties) {
    compare_file({party_file, true}, files.parties, replayed.parties, {}, none, start, result);
  }
  if (known.totals) {
    compare_file({accounting_file, false}, files.totals, replayed.totals, broken.totals_broken, none, start,
                 result);
  }
  if (known.charges) {
    compare_file({shipping_file, true}, files.charges, replayed.charges, broken.charges_broken, none, start,
                 result);
  }
  return result;
}

namespace {

constexpr std::string_view intent_is_folder =
    " is a folder, not a file: no change can be made until it is moved away";

/// check_books but for journal.pending: `intent_folder` is set when it is a
/// folder, looked at under the same lock as the files.
books_check check_read_books(const std::function<void()>& on_long_wait, bool& intent_folder) {
  books_check result;
  stored_files files;
  std::array<outcome, 4> ended{};
  journal_read journal;
  {
    const folder_lock lock(lock_mode::shared, on_long_wait);
    // Looked at under the lock the files are read under: a change another
    // copy left under way since its settling is read neither in part nor as made.
    intent_folder = fs::is_folder(std::string(journal_intent_file));
    if (!intent_folder && intent_pending()) {
      result.change_under_way = true;
      return result;
    }
    ended[0] = read_stored(information_file, files.guests, result.findings);
    ended[1] = read_stored(party_file, files.parties, result.findings);
    ended[2] = read_stored(accounting_file, files.totals, result.findings);
    ended[3] = read_stored(shipping_file, files.charges, result.findings);
    journal = read_journal_lines();
  }
  const auto read = [&ended](std::size_t i) { return records_known(ended[i]); };
  constexpr std::array<std::string_view, 4> names{information_file, party_file, accounting_file,
                                                  shipping_file};
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (!read(i)) result.not_read_through.emplace_back(names[i]);
  }
  const rule_findings rules = check_rules(files);
  result.findings.insert(result.findings.end(), rules.findings.begin(), rules.findings.end());
  result.journal_found = journal.ended != outcome::missing;
  if (!result.journal_found) return result;
  if (!records_known(journal.ended)) {
    result.not_read_through.emplace_back(journal_file);
    return result;
  }
  result.findings.insert(result.findings.end(), journal.findings.begin(), journal.findings.end());
  result.notes.insert(result.notes.end(), journal.notes.begin(), journal.notes.end());
  const auto known = [&](std::size_t i) {
    if (ended[i] == outcome::damaged) {
      result.notes.push_back(std::string(names[i]) +
                             " is compared with journal.txt once its damaged lines are mended");
    }
    return read(i) && ended[i] != outcome::damaged;
  };
  const files_known compared{
      .guests = known(0), .parties = known(1), .totals = known(2), .charges = known(3)};
  // A journal begun empty, or with its opening lines, names every record
  // from its first line on; an older one began after records were stored,
  // and its replay starts from those it never mentions.
  const replay_start start = journal.replayed.opened || journal.replayed.began_empty
                                 ? replay_start::from_nothing
                                 : replay_start::from_stored;
  const comparison compared_books = compare_with_books(files, journal.replayed, start, compared, rules);
  result.findings.insert(result.findings.end(), compared_books.findings.begin(),
                         compared_books.findings.end());
  if (compared_books.taken_as_stored != 0 || compared_books.began_late != 0) {
    const std::int64_t taken = compared_books.taken_as_stored;
    result.notes.push_back(
        "journal.txt began after records were stored; it is compared where it names a record (" +
        std::to_string(taken) + (taken == 1 ? " record" : " records") +
        " it never mentions taken as they stand)");
  }
  return result;
}

}  // namespace

std::optional<std::vector<chain_break>> chain_breaks() {
  journal_read journal = read_journal_lines();
  if (journal.ended == outcome::missing) return std::vector<chain_break>{};
  if (!records_known(journal.ended)) return std::nullopt;
  return std::move(journal.breaks);
}

books_check check_books(const std::function<void()>& on_long_wait) {
  bool intent_folder = false;
  books_check result = check_read_books(on_long_wait, intent_folder);
  // Where the note of a change under way is kept, a folder stops every change.
  if (intent_folder) {
    result.findings.push_back(std::string(journal_intent_file) + std::string(intent_is_folder));
  }
  return result;
}

}  // namespace data
