#include "data/books/journalled_change.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <fstream>
#include <functional>
#include <limits>
#include <string>
#include <string_view>

#include "data/books/folder_lock.h"
#include "data/books/intent.h"
#include "data/books/invariant.h"
#include "data/books/journal_chain.h"
#include "data/platform/file_system.h"
#include "data/records/file_procedures.h"
#include "data/records/files.h"

namespace data {

namespace {

/// The states of this copy's commit path, numbered as in journalled_change.h.
enum class path_state { unlocked, locked, settled, intended, journalled, applied };

/// Where this copy's commit path stands. A state stands for the exclusive hold
/// it was reached in: in a later hold the path is locked (1), whatever it was
/// when the hold before ended, and with no hold it is unlocked (0).
class commit_path {
 public:
  [[nodiscard]] path_state now() const noexcept {
    const std::uint64_t hold = folder_lock::exclusive_hold();
    if (hold == 0) return path_state::unlocked;
    return hold == hold_ ? state_ : path_state::locked;
  }

  /// Makes the change of state from `from` to `to`, in the hold now held.
  /// The path must stand in `from`: a hold that ended or changed meanwhile
  /// (a lock taken inside the step) says otherwise, and `invariant` names
  /// what was broken.
  void change(path_state from, path_state to, std::string_view invariant) noexcept {
    check_invariant(now() == from, invariant);
    state_ = to;
    hold_ = folder_lock::exclusive_hold();
  }

 private:
  path_state state_ = path_state::unlocked;
  std::uint64_t hold_ = 0;
};

commit_path& this_path() {
  static commit_path kept;
  return kept;
}

/// What each change of state within a commit keeps: the same hold throughout.
constexpr std::string_view one_hold = "a commit runs in one exclusive hold, with no lock taken inside it";

/// The longest journal line a settling step reads back; a checkout of that
/// many rooms is far beyond any hotel.
constexpr std::int64_t most_line_bytes = std::int64_t{16} << 20;

/// The size past which the lines of one append are written out as they are made.
constexpr std::size_t line_block = std::size_t{1} << 16;

/// Reads `count` bytes at `at` of `file`; false when they could not all be read.
bool read_whole(fs::in_place_file& file, std::int64_t at, char* to, std::size_t count) {
  std::size_t got = 0;
  while (got < count) {
    const std::int64_t n = file.read_at(at + static_cast<std::int64_t>(got), to + got, count - got);
    if (n <= 0) return false;
    got += static_cast<std::size_t>(n);
  }
  return true;
}

/// journal.txt, opened by the first change and kept open for the run, so that
/// an append costs a look at its size and last byte and one write; opened
/// again when its name no longer stands for it (a hand edit saved as a new file).
class journal_appends {
 public:
  /// The journal's size, -1 when it cannot be opened.
  [[nodiscard]] std::int64_t size() {
    std::int64_t size = -1;
    static_cast<void>(open(size));
    return size;
  }

  /// Adds one journal line (without its hash, ended by a line feed) to an
  /// append, chained on from the line before it; false when it could not
  /// be hashed or written.
  using add_line = std::function<bool(std::string_view line)>;

  /// Lines written before an append's own, in the same step, each given to
  /// `add`, which writes them out a block at a time, so that no more than a
  /// block of them is held. False when they could not all be had or written.
  using lines_before = std::function<bool(const add_line& add)>;

  /// How an append ended: its lines whole and synced, or failed and the
  /// journal cut back to what it held, or failed and not cut back (what the
  /// journal holds past its old size is then unknown).
  enum class appended { whole, cut_back, left };

  /// Appends `line` at the journal's end, after the lines `before_line`
  /// gives, and syncs it, first ending a last line that a hand edit left
  /// without its break. False, with the journal cut back to what it held,
  /// when that failed.
  [[nodiscard]] bool append(std::string_view line, const lines_before& before_line = {}) {
    const std::int64_t end = size();
    last_seen_at_ = -1;
    return end >= 0 && append_at(end, line, before_line) == appended::whole;
  }

  /// The journal's size for a change to start from, once a last line that a
  /// crash cut short is cut away; -1 when the journal cannot be opened, or
  /// such a line read or cut. A last line without its break that does not
  /// read was never an entry (the check leaves it out as cut short): the
  /// change's own line would end it with a break and make it a damaged
  /// entry, so it goes first, as settling a change cut in its journal line
  /// cuts that line. A whole one, as a hand edit leaves it, stays.
  [[nodiscard]] std::int64_t size_for_change() {
    std::int64_t end = -1;
    fs::in_place_file* const file = open(end);
    last_seen_at_ = -1;
    if (file == nullptr || end <= 0) return end;
    char last = '\n';
    if (file->read_at(end - 1, &last, 1) != 1) return -1;
    if (last != '\n') {
      const std::int64_t start = start_of_cut_line(*file, end);
      if (start < 0) return -1;
      if (start < end) return cut_to(start) ? start : -1;
    }
    last_seen_at_ = end;
    last_seen_ = last;
    return end;
  }

  /// append() at `before`, the journal's size as size() told it in this
  /// step, under the same lock: no other copy has written since. Each line
  /// is chained on from the journal's last; a journal whose last line has
  /// no hash (begun before the chain, or empty) gets its `chain` line first.
  [[nodiscard]] appended append_at(std::int64_t before, std::string_view line,
                                   const lines_before& before_line = {}) {
    if (!file_ || !file_->is_open()) return appended::cut_back;
    fs::in_place_file* const file = &*file_;
    char last = '\n';
    if (before > 0 && before == last_seen_at_) {
      last = last_seen_;
    } else if (before > 0 && file->read_at(before - 1, &last, 1) != 1) {
      return appended::cut_back;
    }
    last_seen_at_ = -1;
    const auto chain = chain_before(before);
    if (!chain) return appended::cut_back;
    std::string previous = chain->hash;
    text_.clear();
    if (last != '\n') text_ += '\n';
    std::int64_t at = before;
    const auto flush = [&] {
      if (!file->write_at(at, text_)) return false;
      at += static_cast<std::int64_t>(text_.size());
      text_.clear();
      return true;
    };
    const add_line add = [&](std::string_view next) {
      return append_chained(text_, next, previous, links_) && (text_.size() < line_block || flush());
    };
    bool written = chain->chained || add(format_entry(entry_here(chain_entry{chain->hash})));
    written = written && (!before_line || before_line(add)) && add(line);
    if (written) written = flush() && file->sync() && folder_synced();
    end_at_ = -1;
    if (written) {
      end_at_ = at;
      end_hash_ = std::move(previous);
      return appended::whole;
    }
    return cut_to(before) ? appended::cut_back : appended::left;
  }

  /// The chain at the journal's end: the hash of its last line, or, when
  /// that has none, what its `chain` line holds. Nothing when it could not
  /// be read.
  [[nodiscard]] std::optional<chain_state> chain_at(std::int64_t size) { return chain_before(size); }

  /// Cuts the journal back to `size` bytes, when it is longer, and syncs it.
  [[nodiscard]] bool cut_to(std::int64_t size) {
    last_seen_at_ = -1;
    end_at_ = -1;
    std::int64_t now = -1;
    fs::in_place_file* const file = open(now);
    if (file == nullptr) return !fs::may_exist(std::string(journal_file));
    if (now <= size) return true;
    return file->cut_to(size) && file->sync();
  }

  /// The journal's bytes from `from` to its end; nothing when they could not be read.
  [[nodiscard]] std::optional<std::string> tail(std::int64_t from) {
    std::int64_t size = -1;
    fs::in_place_file* const file = open(size);
    if (file == nullptr) {
      return fs::may_exist(std::string(journal_file)) ? std::nullopt
                                                      : std::optional<std::string>(std::string());
    }
    if (size < 0 || size - from > most_line_bytes) return std::nullopt;
    if (size <= from) return std::string();
    std::string text(static_cast<std::size_t>(size - from), '\0');
    if (!read_whole(*file, from, text.data(), text.size())) return std::nullopt;
    return text;
  }

 private:
  /// Where the last line of a journal of `end` bytes, which does not end
  /// with a break, starts when it was cut short; `end` when it reads or is
  /// blank, or is too long to be a line this program wrote; -1 when it could
  /// not be read.
  static std::int64_t start_of_cut_line(fs::in_place_file& file, std::int64_t end) {
    constexpr std::size_t block = 4096;
    std::array<char, block> bytes{};
    std::int64_t from = end;
    while (from > 0) {
      if (end - from >= most_line_bytes) return end;
      const std::int64_t at = std::max<std::int64_t>(from - static_cast<std::int64_t>(block), 0);
      const auto count = static_cast<std::size_t>(from - at);
      if (!read_whole(file, at, bytes.data(), count)) return -1;
      const std::size_t feed = std::string_view(bytes.data(), count).rfind('\n');
      if (feed != std::string_view::npos) {
        from = at + static_cast<std::int64_t>(feed) + 1;
        break;
      }
      from = at;
    }
    std::string line(static_cast<std::size_t>(end - from), '\0');
    if (!read_whole(file, from, line.data(), line.size())) return -1;
    journal_entry entry;
    return is_blank_line(line) || parse_entry(line, entry) == outcome::done ? end : from;
  }

  /// The open journal, and its `size` (-1 when it cannot be told) from the
  /// same look; nullptr when it cannot be opened.
  fs::in_place_file* open(std::int64_t& size) {
    if (file_ && file_->is_open()) {
      size = file_->named_size();
      if (size >= 0) return &*file_;
    }
    file_.reset();
    end_at_ = -1;
    file_.emplace(std::string(journal_file));
    if (!file_->is_open()) return nullptr;
    created_ = file_->created();
    size = file_->size();
    return &*file_;
  }

  /// A journal this run created is relied on by name from its first line on.
  bool folder_synced() {
    if (!created_) return true;
    created_ = !fs::sync_folder_of(std::string(journal_file));
    return !created_;
  }

  /// How the chain stands at the journal's end, `before` bytes: known from
  /// this run's last append at that size, else read back.
  std::optional<chain_state> chain_before(std::int64_t before) {
    if (before == end_at_) return chain_state{true, end_hash_};
    fs::in_place_file* const file = &*file_;
    return chain_at_end(
        before, [file](std::int64_t at, char* to, std::size_t count) { return file->read_at(at, to, count); },
        links_);
  }

  std::optional<fs::in_place_file> file_;
  bool created_ = false;
  std::string text_;
  chain_links links_;
  /// The journal's size after this run's last append, and its last line's
  /// hash; -1 for none, or after anything else changed it.
  std::int64_t end_at_ = -1;
  std::string end_hash_;
  /// The journal's last byte as size_for_change() read it in this step, at
  /// a size of last_seen_at_ (-1 for none): append_at() reads it no more.
  std::int64_t last_seen_at_ = -1;
  char last_seen_ = '\n';
};

journal_appends& journal() {
  static journal_appends kept;
  return kept;
}

/// What the journal holds past its size before the change, `tail`: one whole
/// journal line of a known kind (after the line break that an append adds
/// when the journal's last line lacked one) is `under_way`, its change still
/// to be finished; such a checkout line followed by the void of its receipt,
/// which an earlier settling step wrote before it could mark the intent
/// done, is `done`; anything else (no line, or one cut) is `damaged`.
outcome read_tail(std::string_view tail, journal_entry& entry) {
  if (tail.starts_with('\n')) tail.remove_prefix(1);
  if (tail.empty() || tail.back() != '\n') return outcome::damaged;
  // The `chain` line that begins a chain, and the opening lines of a
  // journal's first change, come before its own line, which must follow
  // them whole.
  for (std::size_t end = tail.find('\n'); end != std::string_view::npos; end = tail.find('\n')) {
    if (parse_entry(tail.substr(0, end), entry) != outcome::done) break;
    if (!is_opening(entry.body) && !std::holds_alternative<chain_entry>(entry.body)) break;
    tail.remove_prefix(end + 1);
  }
  if (tail.empty()) return outcome::damaged;
  tail.remove_suffix(1);
  const std::size_t second = tail.find('\n');
  if (parse_entry(tail.substr(0, second), entry) != outcome::done) return outcome::damaged;
  if (second == std::string_view::npos) return outcome::under_way;
  journal_entry next;
  const auto* checkout = std::get_if<checkout_entry>(&entry.body);
  if (checkout == nullptr || parse_entry(tail.substr(second + 1), next) != outcome::done) {
    return outcome::damaged;
  }
  const auto* voided = std::get_if<void_entry>(&next.body);
  return voided != nullptr && voided->receipt == checkout->receipt ? outcome::done : outcome::damaged;
}

/// Syncs the data file of a change found in place, and its folder, before
/// its D: the step that made it may have seen a sync of it fail, and a D on
/// the disk must never stand over a change that is not.
bool made_durable(const entry_body& body) {
  const std::string file(file_of(body));
  if (file.empty()) return true;
  const bool there = fs::regular_file_size(file) >= 0;
  return (!there || fs::sync_file(file)) && fs::sync_folder_of(file);
}

/// Finishes the change of the journal's whole line, unless it is in place; a
/// checkout that cannot be finished is voided. False when it is left under
/// way: one in place whose last sync failed stays so, for the next step to
/// find in place, and is not voided, for it stands.
bool finish_or_void(const entry_body& body, const intent& i) {
  if (entry_in_place(body, i.data_size) == outcome::done) return made_durable(body);
  if (cut_part_back(body, i.data_size) == outcome::done) {
    if (apply_entry(body) == outcome::done) return true;
    if (entry_in_place(body, i.data_size) == outcome::done) return false;
  }
  const auto* checkout = std::get_if<checkout_entry>(&body);
  return checkout != nullptr && journal().append(format_entry(entry_here(void_entry{checkout->receipt})));
}

/// What the next step's settling makes of a change whose journal append
/// failed and could not be cut back, its intent `i` left under way: a whole
/// line is finished, so the change stands unconfirmed; anything else is cut
/// back, and nothing was changed.
outcome left_to_settle(const intent& i) {
  const auto tail = journal().tail(i.journal_size);
  journal_entry entry;
  if (tail && read_tail(*tail, entry) == outcome::damaged) return outcome::write_failed;
  return outcome::unconfirmed;
}

/// Adds the opening line of each record of the data file `name` to the
/// append; false when the file is there but could not be
/// read through, or a write failed. Damaged lines hold no record and have none.
template <typename Opening>
bool add_openings(std::string_view name, const journal_appends::add_line& add) {
  std::ifstream in;
  bool written = true;
  const auto pass = read_pass<decltype(Opening::record)>(in, name, [&](const auto& r) {
    written = add(format_entry(entry_here(Opening{r})));
    return written;
  });
  if (!written) return false;
  return records_known(pass.ended);
}

/// The opening lines of a journal begun now: one per record the four data
/// files hold. False when a file could not be read.
bool opening_lines(const journal_appends::add_line& add) {
  return add_openings<opening_guest>(information_file, add) && add_openings<opening_party>(party_file, add) &&
         add_openings<opening_totals>(accounting_file, add) &&
         add_openings<opening_charge>(shipping_file, add);
}

/// Settles the change under way that journal.pending records, or removes a
/// record that does not read (see journalled_change.h).
outcome settle_pending() {
  intent_file& pending = pending_intent();
  const found_intent found = pending.read();
  if (found.is == outcome::damaged) return pending.clear();
  if (found.is != outcome::under_way) return outcome::done;
  const intent& i = found.sizes;
  const auto tail = journal().tail(i.journal_size);
  if (!tail) return outcome::unreadable;
  journal_entry entry;
  bool settled = true;
  const outcome journalled = read_tail(*tail, entry);
  if (journalled == outcome::damaged) settled = journal().cut_to(i.journal_size);
  if (journalled == outcome::under_way) settled = finish_or_void(entry.body, i);
  if (!settled) return outcome::write_failed;
  return pending.mark_done();
}

}  // namespace

outcome settle_interrupted_change() {
  commit_path& path = this_path();
  const path_state was = path.now();
  check_invariant(was == path_state::locked || was == path_state::settled,
                  "a change is settled under the exclusive lock, outside a commit");
  // A folder with no change under way is not touched: journal.pending is
  // looked at without being opened or made.
  const outcome settled = intent_pending() ? settle_pending() : outcome::done;
  if (settled == outcome::done) path.change(was, path_state::settled, one_hold);
  return settled;
}

void settle_at_start() {
  // Looked at without the lock first, so that a start with nothing pending
  // takes none.
  if (!intent_pending()) return;
  const folder_lock lock(lock_mode::exclusive);
  if (lock.held() && settle_pending() == outcome::done) {
    this_path().change(path_state::locked, path_state::settled, one_hold);
  }
}

outcome commit(const entry_body& body) {
  commit_path& path = this_path();
  // Only a settled hold commits: a P that a crash left is never written over.
  check_invariant(path.now() == path_state::settled, "a change is committed in a write step, once settled");
  if (!is_storable(body)) return outcome::write_failed;
  const std::int64_t journal_size = journal().size_for_change();
  if (journal_size < 0) return outcome::write_failed;
  // An append's file is opened before its intent, which takes the size from
  // the open file; the append then writes through it.
  std::optional<fs::in_place_file> appended;
  const std::int64_t data_size = size_before_change(body, appended);
  if (data_size < 0) return outcome::write_failed;
  const intent i{journal_size, data_size};
  intent_file& pending = pending_intent();
  // A failure from here on leaves the hold in 1: the step undoes what it can,
  // and the next step's settling looks again.
  if (pending.write_under_way(i) != outcome::done) {
    path.change(path_state::settled, path_state::locked, one_hold);
    return outcome::write_failed;
  }
  path.change(path_state::settled, path_state::intended, one_hold);
  // A journal's first change is written after what the files held then, in
  // the same append, so that the journal from its first line gives them all.
  const journal_appends::lines_before openings = journal_size == 0 ? opening_lines : nullptr;
  switch (journal().append_at(journal_size, format_entry(entry_here(body)), openings)) {
    case journal_appends::appended::whole:
      break;
    case journal_appends::appended::cut_back:
      static_cast<void>(pending.mark_done());
      path.change(path_state::intended, path_state::locked, one_hold);
      return outcome::write_failed;
    case journal_appends::appended::left:
      // What stands past J is the next step's to settle, by the intent
      // left under way: a line cut short goes, a whole one is finished.
      path.change(path_state::intended, path_state::locked, one_hold);
      return left_to_settle(i);
  }
  path.change(path_state::intended, path_state::journalled, one_hold);
  if (apply_entry(body, appended ? &*appended : nullptr) == outcome::done) {
    path.change(path_state::journalled, path_state::applied, one_hold);
    // Left under way, it is settled by the next step, which finds the change in place.
    const bool marked = pending.mark_done() == outcome::done;
    path.change(path_state::applied, marked ? path_state::settled : path_state::locked, one_hold);
    return outcome::done;
  }
  path.change(path_state::journalled, path_state::locked, one_hold);
  // A change whose last sync failed is in its file all the same, beside its
  // line: it stands, unconfirmed, and its intent is left under way, so that
  // the next step finds it in place (or, after a power cut that lost it,
  // makes it again) before it marks it done.
  if (entry_in_place(body, i.data_size) == outcome::done) return outcome::unconfirmed;
  if (journal().cut_to(i.journal_size)) {
    static_cast<void>(pending.mark_done());
    return outcome::write_failed;
  }
  // A journal that cannot be cut back keeps its intent: the next step then
  // finishes the change, so that no line stands for a change never made.
  return outcome::unconfirmed;
}

outcome settle_before_reading(const lock_wait_notice& notice) {
  if (!intent_pending()) return outcome::done;
  return write_step(notice, outcome::lock_failed, [] { return outcome::done; });
}

std::optional<chain_state> chain_at_journal_end() {
  const std::int64_t size = journal().size();
  if (size < 0)
    return fs::may_exist(std::string(journal_file))
               ? std::nullopt
               : std::optional(chain_state{false, std::string(empty_journal_hash)});
  return journal().chain_at(size);
}

std::optional<std::int32_t> next_receipt() {
  const auto last = last_receipt(journal_file);
  if (!last || *last == std::numeric_limits<std::int32_t>::max()) return std::nullopt;
  return *last + 1;
}

}  // namespace data
