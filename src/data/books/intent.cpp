#include "data/books/intent.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <limits>
#include <optional>
#include <system_error>

#include "data/books/folder_lock.h"
#include "data/books/invariant.h"
#include "data/records/files.h"

namespace data {

namespace {

const std::string& pending_path() {
  static const std::string path(journal_intent_file);
  return path;
}

constexpr std::string_view version_mark = "v2 ";
constexpr std::size_t size_digits = 19;  // std::int64_t's largest value
/// Where the state stands in the unmarked form, and in the marked one.
constexpr std::size_t unmarked_state_at = 2 * (size_digits + 1);
constexpr std::size_t state_at = version_mark.size() + unmarked_state_at;
constexpr char under_way_mark = 'P';
constexpr char done_mark = 'D';

/// The longest journal.pending this code reads, with room to spare.
constexpr std::size_t most_intent_bytes = 64;

/// The state's offset in the first form, which has none: the two sizes in
/// plain digits and a line feed, written as its change began and removed
/// once it ended. A record of that form that stands is under way.
constexpr std::size_t no_state = std::numeric_limits<std::size_t>::max();

void put_size(std::string& text, std::int64_t size) {
  std::array<char, size_digits> digits{};
  const auto end = std::to_chars(digits.begin(), digits.end(), size).ptr;
  const auto count = static_cast<std::size_t>(end - digits.begin());
  text.append(size_digits - count, '0');
  text.append(digits.begin(), count);
}

/// Reads `size` from exactly size_digits digits at the start of `text`.
bool get_size(std::string_view text, std::int64_t& size) {
  if (text.size() < size_digits) return false;
  const char* const end = text.data() + size_digits;
  const auto read = std::from_chars(text.data(), end, size);
  return read.ec == std::errc{} && read.ptr == end && size >= 0;
}

bool all_digits(std::string_view text) {
  return !text.empty() && std::ranges::all_of(text, [](char c) { return c >= '0' && c <= '9'; });
}

/// Reads a record of the first form, "<journal's size> <data file's size>\n";
/// nothing when `text` is not one.
std::optional<intent> sizes_alone(std::string_view text) {
  if (!text.ends_with('\n')) return std::nullopt;
  text.remove_suffix(1);
  const std::size_t space = text.find(' ');
  if (space == std::string_view::npos) return std::nullopt;
  const std::string_view journal = text.substr(0, space);
  const std::string_view data = text.substr(space + 1);
  if (!all_digits(journal) || !all_digits(data)) return std::nullopt;
  intent sizes;
  const auto journal_read =
      std::from_chars(journal.data(), journal.data() + journal.size(), sizes.journal_size);
  const auto data_read = std::from_chars(data.data(), data.data() + data.size(), sizes.data_size);
  if (journal_read.ec != std::errc{} || data_read.ec != std::errc{}) return std::nullopt;
  return sizes;
}

}  // namespace

std::string intent_record(const intent& i) {
  check_invariant(i.journal_size >= 0 && i.data_size >= 0, "an intent records the sizes the files had");
  std::string text;
  text.reserve(state_at + 2);
  text += version_mark;
  put_size(text, i.journal_size);
  text += ' ';
  put_size(text, i.data_size);
  text += ' ';
  text += under_way_mark;
  text += '\n';
  return text;
}

found_intent parse_intent(std::string_view text) {
  // Empty: made for a first change that wrote nothing before a crash.
  if (text.empty()) return {};
  if (const auto sizes = sizes_alone(text)) return {outcome::under_way, *sizes};
  const found_intent damaged{outcome::damaged, {}};
  if (text.starts_with(version_mark)) {
    text.remove_prefix(version_mark.size());
  } else if (text.size() != unmarked_state_at + 2) {
    return damaged;
  }
  found_intent found{outcome::under_way, {}};
  if (text.size() != unmarked_state_at + 2 || text.back() != '\n' ||
      !get_size(text, found.sizes.journal_size) || text[size_digits] != ' ' ||
      !get_size(text.substr(size_digits + 1), found.sizes.data_size) || text[unmarked_state_at - 1] != ' ') {
    return damaged;
  }
  const char state = text[unmarked_state_at];
  if (state == done_mark) found.is = outcome::done;
  return state == done_mark || state == under_way_mark ? found : damaged;
}

fs::in_place_file* intent_file::open() {
  if (file_ && file_->is_open() && file_->named_size() >= 0) return seen(&*file_);
  file_.reset();
  file_.emplace(pending_path());
  if (!file_->is_open()) return nullptr;
  // Its name is relied on from the first intent on.
  if (file_->created() && !fs::sync_folder_of(pending_path())) return nullptr;
  return seen(&*file_);
}

fs::in_place_file* intent_file::seen(fs::in_place_file* file) {
  seen_in_hold_ = folder_lock::exclusive_hold();
  return file;
}

fs::in_place_file* intent_file::open_in_this_hold() {
  const std::uint64_t hold = folder_lock::exclusive_hold();
  if (hold != 0 && hold == seen_in_hold_ && file_ && file_->is_open()) return &*file_;
  return open();
}

found_intent intent_file::read_from(fs::in_place_file& file, std::int64_t size) {
  std::array<char, most_intent_bytes> bytes{};
  // A known size ends the reads once it is read, without a read of the end.
  const std::size_t wanted = size < 0 ? bytes.size() : std::min(bytes.size(), static_cast<std::size_t>(size));
  std::size_t got = 0;
  while (got < wanted) {
    const std::int64_t n = file.read_at(static_cast<std::int64_t>(got), bytes.data() + got, wanted - got);
    if (n < 0) return {outcome::damaged, {}};
    if (n == 0) break;
    got += static_cast<std::size_t>(n);
  }
  const std::string_view text(bytes.data(), got);
  const found_intent found = parse_intent(text);
  if (text.starts_with(version_mark)) {
    state_at_ = state_at;
  } else {
    state_at_ = sizes_alone(text) ? no_state : unmarked_state_at;
  }
  return found;
}

found_intent intent_file::read() {
  fs::in_place_file* const file = open();
  if (file == nullptr) {
    return {fs::may_exist(pending_path()) ? outcome::damaged : outcome::missing, {}};
  }
  return read_from(*file, -1);
}

std::optional<found_intent> intent_file::read_if_open() {
  if (!file_ || !file_->is_open()) return std::nullopt;
  const std::int64_t size = file_->named_size();
  if (size < 0) return std::nullopt;
  return read_from(*seen(&*file_), size);
}

outcome intent_file::write_under_way(const intent& i) {
  check_invariant(folder_lock::exclusive_hold() != 0, "an intent is written under the exclusive lock");
  fs::in_place_file* const file = open_in_this_hold();
  if (file == nullptr) return outcome::write_failed;
  state_at_ = state_at;
  if (file->write_at(0, intent_record(i)) && file->sync()) return outcome::done;
  // Cut short before its state, it still says done; a state written whole
  // is marked done again here.
  static_cast<void>(mark_done());
  return outcome::write_failed;
}

// The record was read or written in this step, under the same lock, which
// found the file under its name: no other copy has removed it since.
outcome intent_file::mark_done() {
  check_invariant(seen_in_hold_ != 0 && seen_in_hold_ == folder_lock::exclusive_hold(),
                  "a change is marked done in the exclusive hold that read or wrote its intent");
  // A record of the first form is done once it is gone, as its release left it.
  if (state_at_ == no_state && file_ && file_->is_open()) return clear();
  return file_ && file_->is_open() &&
                 file_->write_at(static_cast<std::int64_t>(state_at_), std::string_view(&done_mark, 1))
             ? outcome::done
             : outcome::write_failed;
}

outcome intent_file::clear() {
  check_invariant(folder_lock::exclusive_hold() != 0, "an intent is removed under the exclusive lock");
  file_.reset();
  return fs::remove_file(pending_path()) ? outcome::done : outcome::write_failed;
}

intent_file& pending_intent() {
  static intent_file kept;
  return kept;
}

bool intent_pending() {
  // The record this run holds open is read in place; by name only when there
  // is none, so that a folder without one is left without one.
  if (const auto seen = pending_intent().read_if_open()) {
    return seen->is == outcome::under_way || seen->is == outcome::damaged;
  }
  fs::reading_file in(pending_path());
  if (!in.is_open()) return fs::may_exist(pending_path());
  std::array<char, most_intent_bytes> bytes{};
  std::size_t got = 0;
  while (got < bytes.size()) {
    const std::int64_t n = in.read(bytes.data() + got, bytes.size() - got);
    if (n < 0) return true;
    if (n == 0) break;
    got += static_cast<std::size_t>(n);
  }
  const auto is = parse_intent(std::string_view(bytes.data(), got)).is;
  return is == outcome::under_way || is == outcome::damaged;
}

}  // namespace data
