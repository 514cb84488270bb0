#include "data/journalled_change.h"

#include <algorithm>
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

/// The longest journal.pending this code writes, with room to spare.
constexpr std::size_t most_intent_bytes = 64;

/// The longest journal line a settling step reads back; a checkout of that
/// many rooms is far beyond any hotel.
constexpr std::int64_t most_line_bytes = std::int64_t{16} << 20;

std::int64_t size_or_zero(const std::string& path) {
  return std::max<std::int64_t>(fs::regular_file_size(path), 0);
}

/// False when journal.pending is missing: no change is under way.
bool intent_pending() { return fs::may_exist(pending_path()); }

/// Removes journal.pending. (Emptying it in place instead costs more: a
/// file system may flush a file that is cut to nothing and written again.)
bool clear_intent() { return fs::remove_file(pending_path()); }

bool write_intent(const intent& i) {
  const std::string text = std::to_string(i.journal_size) + ' ' + std::to_string(i.data_size) + '\n';
  std::ofstream out(pending_path(), std::ios::out | std::ios::trunc | std::ios::binary);
  out.write(text.data(), static_cast<std::streamsize>(text.size()));
  out.flush();
  const bool written = out.good();
  out.close();
  return written && !out.fail();
}

/// The intent, or nothing when journal.pending is not whole (a crash while it
/// was written) or holds anything else.
std::optional<intent> read_intent() {
  std::ifstream in(pending_path(), std::ios::in | std::ios::binary);
  std::string text(most_intent_bytes, '\0');
  in.read(text.data(), static_cast<std::streamsize>(text.size()));
  text.resize(static_cast<std::size_t>(std::max<std::streamsize>(in.gcount(), 0)));
  if (text.empty() || text.back() != '\n') return std::nullopt;
  intent i;
  const char* const end = text.data() + text.size() - 1;
  const auto first = std::from_chars(text.data(), end, i.journal_size);
  if (first.ec != std::errc{} || first.ptr == end || *first.ptr != ' ') return std::nullopt;
  const auto second = std::from_chars(first.ptr + 1, end, i.data_size);
  if (second.ec != std::errc{} || second.ptr != end || i.journal_size < 0 || i.data_size < 0) {
    return std::nullopt;
  }
  return i;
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

/// The removal of a checkout's rooms from information.txt.
struct checked_out {
  const checkout_entry& checkout;

  /// The number of the checkout's rooms whose first record is still the one charged.
  [[nodiscard]] std::optional<std::size_t> still_stored() const {
    std::map<std::int32_t, const guest_record*> charged;
    for (const auto& g : checkout.rooms) charged.emplace(g.room, &g);
    std::set<std::int32_t> met;
    std::size_t stored = 0;
    std::ifstream in;
    const auto pass = read_pass<guest_record>(in, information_file, [&](const guest_record& g) {
      const auto found = charged.find(g.room);
      if (found != charged.end() && met.insert(g.room).second && same(g, *found->second)) ++stored;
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
    std::map<std::int32_t, const guest_record*> charged;
    for (const auto& g : checkout.rooms) charged.emplace(g.room, &g);
    std::set<std::int32_t> met;
    std::ifstream in;
    std::ofstream scratch;
    replacement rewrite(scratch, information_file);
    const auto pass = read_pass<guest_record>(in, information_file, [&](const guest_record& g) {
      const auto found = charged.find(g.room);
      if (found != charged.end() && met.insert(g.room).second && same(g, *found->second)) return;
      rewrite.keep(g);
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
  if (!intent_pending()) return true;
  const auto i = read_intent();
  if (!i) return clear_intent();
  const auto tail = tail_of(journal_path(), i->journal_size);
  if (!tail) return false;
  journal_entry entry;
  bool settled = true;
  switch (read_tail(*tail, entry)) {
    case journalled::not_whole:
      settled = cut_journal(i->journal_size);
      break;
    case journalled::whole:
      settled = finish_or_void(entry.body, *i);
      break;
    case journalled::voided:
      break;
  }
  return settled && clear_intent();
}

void settle_at_start() {
  if (!intent_pending()) return;
  const folder_lock lock(lock_mode::exclusive);
  if (lock.held()) static_cast<void>(settle_interrupted_change());
}

bool make_journalled_change(const entry_body& body, const std::function<bool()>& change) {
  if (!is_storable(body)) return false;
  const intent i{size_or_zero(journal_path()), data_size_of(body)};
  if (!write_intent(i)) {
    static_cast<void>(clear_intent());
    return false;
  }
  // append_line cuts a line it could not write whole back itself.
  if (!append_to_journal(format_entry(entry_here(body)))) {
    static_cast<void>(clear_intent());
    return false;
  }
  if (change()) {
    // Left behind, it is settled by the next step, which finds the change in place.
    static_cast<void>(clear_intent());
    return true;
  }
  const auto in_place = change_in_place(body, i);
  // A journal that cannot be cut back keeps its intent: the next step then
  // finishes the change, so that no line stands for a change never made.
  if ((in_place && *in_place) || cut_journal(i.journal_size)) {
    static_cast<void>(clear_intent());
  }
  return false;
}

std::optional<std::int32_t> next_receipt() {
  const auto last = last_receipt(journal_file);
  if (!last || *last == std::numeric_limits<std::int32_t>::max()) return std::nullopt;
  return *last + 1;
}

}  // namespace data
