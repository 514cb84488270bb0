#include "data/journalled_change.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdint>
#include <fstream>
#include <limits>
#include <map>
#include <set>
#include <string>
#include <system_error>
#include <type_traits>

#include "data/file_procedures.h"
#include "data/file_system.h"
#include "data/files.h"
#include "data/folder_lock.h"

namespace data {

namespace {

const std::string& journal_path() {
  static const std::string path(journal_file);
  return path;
}

const std::string& pending_path() {
  static const std::string path(journal_intent_file);
  return path;
}

/// What journal.pending holds: the two files' sizes before the change.
struct intent {
  std::int64_t journal_size = 0;
  std::int64_t data_size = 0;
};

// journal.pending is one line of fixed width, written over in place for each
// change: the two sizes, zero-padded to the digits of the largest, and last
// the state, under_way_mark from the change's start to its end, then done_mark. The
// state is the last byte written, so an intent that stops short leaves the
// state it found: done, as every step leaves it.
constexpr std::size_t size_digits = 19;  // std::int64_t's largest value
constexpr std::size_t state_at = 2 * (size_digits + 1);
constexpr char under_way_mark = 'P';
constexpr char done_mark = 'D';

/// The longest journal.pending this code reads, with room to spare.
constexpr std::size_t most_intent_bytes = 64;

/// The longest journal line a settling step reads back; a checkout of that
/// many rooms is far beyond any hotel.
constexpr std::int64_t most_line_bytes = std::int64_t{16} << 20;

std::int64_t size_or_zero(const std::string& path) {
  return std::max<std::int64_t>(fs::regular_file_size(path), 0);
}

void put_size(std::string& text, std::int64_t size) {
  std::array<char, size_digits> digits{};
  const auto end = std::to_chars(digits.begin(), digits.end(), size).ptr;
  const auto count = static_cast<std::size_t>(end - digits.begin());
  text.append(size_digits - count, '0');
  text.append(digits.begin(), count);
}

std::string intent_line(const intent& i) {
  std::string text;
  text.reserve(state_at + 2);
  put_size(text, i.journal_size);
  text += ' ';
  put_size(text, i.data_size);
  text += ' ';
  text += under_way_mark;
  text += '\n';
  return text;
}

/// What a look at journal.pending finds.
struct found_intent {
  enum class state { none, done, under_way, damaged } is = state::none;
  intent sizes;
  /// Under way in the earlier form, the two sizes and no state, which was
  /// written only while its change was under way and removed after it.
  bool earlier_form = false;
};

/// Reads what journal.pending holds from `read`, a function that reads up to
/// `count` bytes at an offset as in_place_file::read_at.
template <typename Read>
found_intent read_intent_with(Read&& read) {
  std::array<char, most_intent_bytes> bytes{};
  std::size_t got = 0;
  while (got < bytes.size()) {
    const std::int64_t n = read(static_cast<std::int64_t>(got), bytes.data() + got, bytes.size() - got);
    if (n < 0) return {found_intent::state::damaged, {}};
    if (n == 0) break;
    got += static_cast<std::size_t>(n);
  }
  const std::string_view text(bytes.data(), got);
  // Empty: made for a first change that wrote nothing before a crash.
  if (text.empty()) return {};
  const found_intent damaged{found_intent::state::damaged, {}};
  if (text.back() != '\n') return damaged;
  found_intent found{found_intent::state::under_way, {}};
  const char* const end = text.data() + text.size() - 1;
  const auto first = std::from_chars(text.data(), end, found.sizes.journal_size);
  if (first.ec != std::errc{} || first.ptr == end || *first.ptr != ' ') return damaged;
  const auto second = std::from_chars(first.ptr + 1, end, found.sizes.data_size);
  if (second.ec != std::errc{} || found.sizes.journal_size < 0 || found.sizes.data_size < 0) return damaged;
  if (second.ptr == end) {
    found.earlier_form = true;
    return found;
  }
  if (text.size() != state_at + 2 || second.ptr != text.data() + state_at - 1 || second.ptr[0] != ' ') {
    return damaged;
  }
  if (second.ptr[1] == done_mark) return {found_intent::state::done, found.sizes};
  return second.ptr[1] == under_way_mark ? found : damaged;
}

/// journal.pending, opened by the first step that needs it and kept open for
/// the run, so that a change only writes over it; opened again when another
/// copy of the program has removed it. Nothing when it cannot be opened.
fs::in_place_file* open_intent(std::optional<fs::in_place_file>& kept) {
  if (kept && kept->is_open() && kept->still_named()) return &*kept;
  kept.reset();
  kept.emplace(pending_path());
  return kept->is_open() ? &*kept : nullptr;
}

std::optional<fs::in_place_file>& kept_intent() {
  static std::optional<fs::in_place_file> kept;
  return kept;
}

fs::in_place_file* open_intent() { return open_intent(kept_intent()); }

/// What journal.pending holds, read under the exclusive lock.
found_intent read_intent(fs::in_place_file* pending) {
  if (pending == nullptr) {
    return {fs::may_exist(pending_path()) ? found_intent::state::damaged : found_intent::state::none, {}};
  }
  return read_intent_with(
      [pending](std::int64_t at, char* to, std::size_t count) { return pending->read_at(at, to, count); });
}

/// False when no change is under way: journal.pending is missing or done.
/// A look without the lock, which opens and creates nothing.
bool intent_pending() {
  fs::reading_file in(pending_path());
  if (!in.is_open()) return fs::may_exist(pending_path());
  const auto is =
      read_intent_with([&in](std::int64_t, char* to, std::size_t count) { return in.read(to, count); }).is;
  return is == found_intent::state::under_way || is == found_intent::state::damaged;
}

/// Removes journal.pending, which a crash left damaged or in the earlier form;
/// the next change makes it anew.
bool clear_intent() {
  kept_intent().reset();
  return fs::remove_file(pending_path());
}

/// Marks the change of the intent written through `pending` done.
bool mark_done(fs::in_place_file& pending) {
  return pending.write_at(state_at, std::string_view(&done_mark, 1));
}

/// The bytes of `path` from `from` to its end; nothing when they could not be read.
std::optional<std::string> tail_of(const std::string& path, std::int64_t from) {
  const std::int64_t size = fs::regular_file_size(path);
  if (size < 0) return fs::may_exist(path) ? std::nullopt : std::optional<std::string>(std::string());
  if (size <= from) return std::string();
  if (size - from > most_line_bytes) return std::nullopt;
  std::ifstream in(path, std::ios::in | std::ios::binary);
  std::string text(static_cast<std::size_t>(size - from), '\0');
  if (!in.seekg(from) || !in.read(text.data(), static_cast<std::streamsize>(text.size()))) {
    return std::nullopt;
  }
  return text;
}

/// What the journal holds past its size before the change.
enum class journalled { not_whole, whole, voided };

/// Whether `tail` is one whole journal line of a known kind (after the line
/// break that an append adds when the journal's last line lacked one), or
/// such a checkout line followed by the void of its receipt, which an earlier
/// settling step wrote before it could remove journal.pending.
journalled read_tail(std::string_view tail, journal_entry& entry) {
  if (tail.starts_with('\n')) tail.remove_prefix(1);
  if (tail.empty() || tail.back() != '\n') return journalled::not_whole;
  tail.remove_suffix(1);
  const std::size_t second = tail.find('\n');
  if (parse_entry(tail.substr(0, second), entry) != line_reading::entry) return journalled::not_whole;
  if (second == std::string_view::npos) return journalled::whole;
  journal_entry next;
  const auto* checkout = std::get_if<checkout_entry>(&entry.body);
  if (checkout == nullptr || parse_entry(tail.substr(second + 1), next) != line_reading::entry) {
    return journalled::not_whole;
  }
  const auto* voided = std::get_if<void_entry>(&next.body);
  return voided != nullptr && voided->receipt == checkout->receipt ? journalled::voided
                                                                   : journalled::not_whole;
}

bool append_to_journal(std::string_view line) {
  std::ofstream out;
  return detail::append_line(out, journal_file, line);
}

/// Cuts the journal back to `size` bytes, when it is longer.
bool cut_journal(std::int64_t size) {
  return fs::regular_file_size(journal_path()) <= size || fs::truncate_file(journal_path(), size);
}

template <typename R>
bool same(const R& a, const R& b) {
  return fields(a) == fields(b);
}

// ---- each kind's change, to tell it in place and to finish it ---------------

/// An append of one record to its file: a booking, a salon booking, a charge.
template <record R>
struct appended {
  const R& record;
  std::string_view file;

  [[nodiscard]] std::optional<bool> in_place(const intent& i) const {
    const auto tail = tail_of(std::string(file), i.data_size);
    if (!tail) return std::nullopt;
    const std::string line = format_record(record);
    return *tail == line || *tail == '\n' + line;
  }

  [[nodiscard]] bool finish(const intent& i) const {
    const std::string path(file);
    if (fs::regular_file_size(path) > i.data_size && !fs::truncate_file(path, i.data_size)) return false;
    std::ofstream out;
    return append_record(out, file, record);
  }
};

/// Tells, over one pass of information.txt in file order, the records a
/// checkout charged: a charged room's first record, when it is the one charged.
class charged_rooms {
 public:
  explicit charged_rooms(const checkout_entry& checkout) {
    for (const auto& g : checkout.rooms) charged_.emplace(g.room, &g);
  }

  /// Call once for each record of the pass, in its order.
  [[nodiscard]] bool is_charged(const guest_record& g) {
    const auto found = charged_.find(g.room);
    return found != charged_.end() && met_.insert(g.room).second && same(g, *found->second);
  }

 private:
  std::map<std::int32_t, const guest_record*> charged_;
  std::set<std::int32_t> met_;
};

/// The removal of a checkout's rooms from information.txt.
struct checked_out {
  const checkout_entry& checkout;

  /// The number of the checkout's rooms whose first record is still the one charged.
  [[nodiscard]] std::optional<std::size_t> still_stored() const {
    charged_rooms charged(checkout);
    std::size_t stored = 0;
    std::ifstream in;
    const auto pass = read_pass<guest_record>(in, information_file, [&](const guest_record& g) {
      if (charged.is_charged(g)) ++stored;
    });
    if (!records_known(pass.outcome)) return std::nullopt;
    return stored;
  }

  [[nodiscard]] std::optional<bool> in_place(const intent&) const {
    const auto stored = still_stored();
    if (!stored) return std::nullopt;
    return *stored == 0;
  }

  [[nodiscard]] bool finish(const intent&) const {
    charged_rooms charged(checkout);
    std::ifstream in;
    std::ofstream scratch;
    replacement rewrite(scratch, information_file);
    const auto pass = read_pass<guest_record>(in, information_file, [&](const guest_record& g) {
      if (!charged.is_charged(g)) rewrite.keep(g);
    });
    return rewrite.commit(pass);
  }
};

/// The rewrite of accounting.txt that gives a job its new totals.
struct paid {
  const payroll_entry& payroll;

  [[nodiscard]] std::optional<bool> in_place(const intent&) const {
    std::size_t lines = 0;
    bool at_totals = false;
    std::ifstream in;
    const auto pass = read_pass<payroll_record>(in, accounting_file, [&](const payroll_record& r) {
      if (r.job != payroll.totals.job) return;
      ++lines;
      at_totals = same(r, payroll.totals);
    });
    if (!records_known(pass.outcome)) return std::nullopt;
    return lines == 1 && at_totals;
  }

  [[nodiscard]] bool finish(const intent&) const {
    std::ifstream in;
    std::ofstream scratch;
    replacement rewrite(scratch, accounting_file);
    const auto pass = read_pass<payroll_record>(in, accounting_file, [&](const payroll_record& r) {
      if (r.job != payroll.totals.job) rewrite.keep(r);
    });
    rewrite.keep(payroll.totals);
    return rewrite.commit(pass);
  }
};

/// A void changes no data file.
struct nothing {
  [[nodiscard]] static std::optional<bool> in_place(const intent&) { return true; }
  [[nodiscard]] static bool finish(const intent&) { return true; }
};

/// Calls `act` with the change that `body` records.
template <typename F>
auto with_change(const entry_body& body, F&& act) {
  return std::visit(
      [&act](const auto& e) {
        using E = std::decay_t<decltype(e)>;
        if constexpr (std::is_same_v<E, booking_entry>) {
          return act(appended<guest_record>{e.guest, information_file});
        } else if constexpr (std::is_same_v<E, salon_entry>) {
          return act(appended<party_record>{e.party, party_file});
        } else if constexpr (std::is_same_v<E, charge_entry>) {
          return act(appended<charge_record>{e.charge, shipping_file});
        } else if constexpr (std::is_same_v<E, checkout_entry>) {
          return act(checked_out{e});
        } else if constexpr (std::is_same_v<E, payroll_entry>) {
          return act(paid{e});
        } else {
          static_assert(std::is_same_v<E, void_entry>);
          return act(nothing{});
        }
      },
      body);
}

/// The size before the change of the file that `body` changes.
std::int64_t data_size_of(const entry_body& body) {
  return with_change(body, [](const auto& change) -> std::int64_t {
    if constexpr (requires { change.file; }) {
      return size_or_zero(std::string(change.file));
    } else {
      return 0;
    }
  });
}

std::optional<bool> change_in_place(const entry_body& body, const intent& i) {
  return with_change(body, [&i](const auto& change) { return change.in_place(i); });
}

bool finish_change(const entry_body& body, const intent& i) {
  return with_change(body, [&i](const auto& change) { return change.finish(i); });
}

/// Finishes the change of the journal's whole line; a checkout that cannot be
/// finished is voided.
bool finish_or_void(const entry_body& body, const intent& i) {
  const auto in_place = change_in_place(body, i);
  if (in_place && *in_place) return true;
  if (finish_change(body, i)) return true;
  const auto* checkout = std::get_if<checkout_entry>(&body);
  return checkout != nullptr && append_to_journal(format_entry(entry_here(void_entry{checkout->receipt})));
}

}  // namespace

bool settle_interrupted_change() {
  fs::in_place_file* const pending = open_intent();
  const auto found = read_intent(pending);
  switch (found.is) {
    case found_intent::state::none:
    case found_intent::state::done:
      return true;
    case found_intent::state::damaged:
      return clear_intent();
    case found_intent::state::under_way:
      break;
  }
  const intent& i = found.sizes;
  const auto tail = tail_of(journal_path(), i.journal_size);
  if (!tail) return false;
  journal_entry entry;
  bool settled = true;
  switch (read_tail(*tail, entry)) {
    case journalled::not_whole:
      settled = cut_journal(i.journal_size);
      break;
    case journalled::whole:
      settled = finish_or_void(entry.body, i);
      break;
    case journalled::voided:
      break;
  }
  if (!settled) return false;
  return found.earlier_form || pending == nullptr ? clear_intent() : mark_done(*pending);
}

void settle_at_start() {
  if (!intent_pending()) return;
  const folder_lock lock(lock_mode::exclusive);
  if (lock.held()) static_cast<void>(settle_interrupted_change());
}

bool make_journalled_change(const entry_body& body, const std::function<bool()>& change) {
  if (!is_storable(body)) return false;
  const intent i{size_or_zero(journal_path()), data_size_of(body)};
  fs::in_place_file* const opened = open_intent();
  if (opened == nullptr) return false;
  fs::in_place_file& pending = *opened;
  if (!pending.write_at(0, intent_line(i))) {
    // Cut short before its state, it still says done; a state written whole
    // is marked done again here.
    static_cast<void>(mark_done(pending));
    return false;
  }
  // append_line cuts a line it could not write whole back itself.
  if (!append_to_journal(format_entry(entry_here(body)))) {
    static_cast<void>(mark_done(pending));
    return false;
  }
  if (change()) {
    // Left under way, it is settled by the next step, which finds the change in place.
    static_cast<void>(mark_done(pending));
    return true;
  }
  const auto in_place = change_in_place(body, i);
  // A journal that cannot be cut back keeps its intent: the next step then
  // finishes the change, so that no line stands for a change never made.
  if ((in_place && *in_place) || cut_journal(i.journal_size)) {
    static_cast<void>(mark_done(pending));
  }
  return false;
}

std::optional<std::int32_t> next_receipt() {
  const auto last = last_receipt(journal_file);
  if (!last || *last == std::numeric_limits<std::int32_t>::max()) return std::nullopt;
  return *last + 1;
}

}  // namespace data
