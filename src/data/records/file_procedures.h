#pragma once

#include <concepts>
#include <cstdint>
#include <fstream>
#include <functional>
#include <ios>
#include <optional>
#include <streambuf>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

#include "data/platform/file_system.h"
#include "data/records/outcome.h"
#include "data/records/record_io.h"
#include "data/records/records.h"
#include "data/records/snapshot.h"

// The four file procedures that the screens share. Each returns how it
// ended (outcome.h), done when the job was done, and opens its file from a
// clean stream state, whatever the stream did before, and closes it at the
// end, so that one screen's pass never disturbs another's.

namespace data {

/// Opens `name` for appending on `out` and closes it at once: a missing file
/// is created empty, an existing one is left unchanged. write_failed when the
/// file could not be opened.
[[nodiscard]] outcome touch(std::ofstream& out, std::string_view name);

/// True when `name` is a regular file: one that touch would leave as it is.
[[nodiscard]] bool is_file(std::string_view name);

namespace detail {
[[nodiscard]] bool append_line(std::ofstream& out, std::string_view name, std::string_view line);
[[nodiscard]] bool append_line_to(fs::in_place_file& file, std::string_view name, std::string_view line);
[[nodiscard]] bool open_for_pass(std::ifstream& in, std::string_view name);
/// False only when `name` is known to be missing.
[[nodiscard]] bool may_exist(std::string_view name);
void end_pass(std::ifstream& in);

/// Calls the screen's callback; a callback that returns bool ends the pass
/// by returning false, any other callback sees every record.
template <typename R, typename F>
bool hand_over(F& on_record, const R& r) {
  if constexpr (std::same_as<std::invoke_result_t<F&, const R&>, bool>) {
    return std::invoke(on_record, r);
  } else {
    std::invoke(on_record, r);
    return true;
  }
}
}  // namespace detail

/// Appends the record's line to `name` and syncs it, and the folder too when
/// the append made the file: on the disk when it returns done. `out` is left
/// closed, its state clean. write_failed when the record is not storable (see
/// is_storable), the file could not be opened, the line could not be written
/// whole (every line already in the file then stays as it was) or not synced
/// (the line then stays). Should the file's last line lack its line break,
/// one is written first, so that the new record does not run into it.
template <record R>
[[nodiscard]] outcome append_record(std::ofstream& out, std::string_view name, const R& r) {
  return is_storable(r) && detail::append_line(out, name, format_record(r)) ? outcome::done
                                                                            : outcome::write_failed;
}

/// append_record through `file`, the file `name` opened before: the change's
/// commit opens it ahead of its intent to take its size from it.
template <record R>
[[nodiscard]] outcome append_record_to(fs::in_place_file& file, std::string_view name, const R& r) {
  return is_storable(r) && detail::append_line_to(file, name, format_record(r)) ? outcome::done
                                                                                : outcome::write_failed;
}

/// How a read pass ended, where, and the first damaged line it skipped.
struct pass_result {
  /// done when every line up to the end of the file was read, none of them
  /// damaged; stopped when the callback asked the pass to stop, no line
  /// before damaged; damaged when a damaged line was met and skipped, the
  /// pass then going on to the end or to the callback's stop (a stop after
  /// damage is still damage: the lines before it were not all whole);
  /// unreadable when reading the opened file failed (a directory of that
  /// name, an I/O error), the records from stopped_at on unknown, which wins
  /// over a damaged line met before (that line is still in `damage`);
  /// missing when the file does not exist, so it holds no record;
  /// cannot_open when it may be there but could not be opened.
  outcome ended = outcome::cannot_open;
  /// Byte offset of the first line not read: the start of the line after
  /// an early stop, the file's size when the pass reached the end. A
  /// replacement after an early stop carries the bytes from here on over.
  std::streamoff stopped_at = 0;
  /// The first damaged line the pass met and skipped, if any; kept also when
  /// a read error came after it.
  std::optional<damaged_line> damage;
};

namespace detail {
/// The loop of a read pass over `source`, from where it stands, the lines of
/// the file `name`: fills in how the pass ended, its outcome one of an opened
/// file.
template <record R, typename F, typename D>
void read_records(std::streambuf& source, std::string_view name, F& on_record, D& on_damage,
                  pass_result& result) {
  line_reader lines(source);
  R current{};
  bool wanted = true;
  std::string_view line;
  while (wanted && lines.next(line)) {
    const line_check check = parse_line(line, current);
    if (check.whole()) {
      wanted = detail::hand_over(on_record, std::as_const(current));
    } else if (check.fault == line_fault::too_long || !is_blank_line(line)) {
      const damaged_line damaged{std::string(name), lines.number(), check};
      std::invoke(on_damage, damaged);
      if (!result.damage) result.damage = damaged;
    }
  }
  result.stopped_at = lines.offset();
  if (lines.failed()) {
    result.ended = outcome::unreadable;
  } else if (result.damage) {
    result.ended = outcome::damaged;
  } else {
    result.ended = wanted ? outcome::done : outcome::stopped;
  }
}
}  // namespace detail

/// Reads the file `name` on `in` from its start and hands each record to
/// `on_record(const R&)` once, in file order. A record is one line: exactly
/// its fields, each one blank-delimited item wholly of its form; LF and CRLF
/// lines are read alike, and a last line without its line break is a line.
/// A line of blanks only is skipped. Any other line that does not read as a
/// record, and any line longer than max_line_length (of which the reader
/// keeps only the start), is damaged: it is handed to `on_damage(const damaged_line&)` and
/// skipped, and no record takes a field from it. The pass ends at the end of
/// the file or when `on_record` returns false. It holds one line at a time
/// and closes the file before it returns. A step that reads and then writes
/// makes this pass under its exclusive lock.
template <record R, std::invocable<const R&> F, std::invocable<const damaged_line&> D>
pass_result read_pass(std::ifstream& in, std::string_view name, F&& on_record, D&& on_damage) {
  pass_result result;
  if (!detail::open_for_pass(in, name)) {
    result.ended = detail::may_exist(name) ? outcome::cannot_open : outcome::missing;
    return result;
  }
  detail::read_records<R>(*in.rdbuf(), name, on_record, on_damage, result);
  detail::end_pass(in);
  return result;
}

/// read_pass that only notes the first damaged line in its result.
template <record R, std::invocable<const R&> F>
pass_result read_pass(std::ifstream& in, std::string_view name, F&& on_record) {
  return read_pass<R>(in, name, std::forward<F>(on_record), [](const damaged_line&) {});
}

/// The same pass over a snapshot of the file (snapshot.h): it reads the
/// records the file held when the snapshot was taken, and needs no lock
/// while it runs. Closes the snapshot before it returns.
template <record R, std::invocable<const R&> F, std::invocable<const damaged_line&> D>
pass_result read_pass(snapshot& source, F&& on_record, D&& on_damage) {
  pass_result result;
  if (!source.opened()) {
    result.ended = source.missing() ? outcome::missing : outcome::cannot_open;
    return result;
  }
  detail::read_records<R>(source, source.name(), on_record, on_damage, result);
  source.close();
  return result;
}

/// The snapshot's read_pass that only notes the first damaged line in its result.
template <record R, std::invocable<const R&> F>
pass_result read_pass(snapshot& source, F&& on_record) {
  return read_pass<R>(source, std::forward<F>(on_record), [](const damaged_line&) {});
}

/// Rewrites a data file with the records a screen keeps, through rooms.txt:
///
///   data::replacement rewrite(out, data::information_file);
///   auto pass = data::read_pass<data::guest_record>(in, data::information_file,
///       [&](const data::guest_record& g) { if (g.room != paid) rewrite.keep(g); });
///   if (rewrite.commit(pass) != data::outcome::done) { /* say so on the screen */ }
///
/// At every instant, also of a crash or a power cut, the data file holds
/// either all its old lines or all its new ones.
class replacement {
 public:
  /// Discards any rooms.txt left by an interrupted run (it is scratch, never
  /// data) and opens a fresh, empty rooms.txt on `scratch`, which stays open
  /// until commit or destruction.
  replacement(std::ofstream& scratch, std::string_view name);
  /// Without a successful commit, closes and removes rooms.txt.
  ~replacement();
  replacement(const replacement&) = delete;
  replacement& operator=(const replacement&) = delete;

  /// Writes the record's line to rooms.txt. A failure (or a record that is
  /// not storable) is remembered and makes commit refuse.
  template <record R>
  void keep(const R& r) {
    if (!is_storable(r)) {
      writing_ = false;
      return;
    }
    line_.clear();
    append_record_line(line_, r);
    write_line(line_);
  }

  /// True while rooms.txt is open and every kept record reached it so far; a
  /// pass can stop once it is false, as commit will refuse.
  [[nodiscard]] bool good() const noexcept { return writing_; }

  /// Puts the kept records in place of the data file. `pass` is the read pass
  /// made over the data file; after an early stop, every byte of it from
  /// pass.stopped_at on is carried over unchanged after the kept records, so
  /// nothing the pass did not read is lost. rooms.txt is
  /// then synced and renamed over the data file, and the directory synced.
  /// When nothing at all is to be written, the data file is removed instead.
  /// write_failed, with rooms.txt removed and the data file untouched, when a
  /// kept record failed, when the pass could not open a data file that
  /// exists, met a damaged line (which only a hand can mend) or could not
  /// read it, or when any step of writing, syncing or renaming fails. The one
  /// write_failed after the rename is a failed directory sync: the new lines
  /// are then in place but not known to be on disk. Runs once; a second call
  /// returns write_failed.
  [[nodiscard]] outcome commit(const pass_result& pass);

 private:
  void write_line(std::string_view line);
  bool rest_carried_over(const pass_result& pass);
  bool copy_rest(std::streamoff from);
  bool install();
  bool remove_data_file();
  void abandon();

  std::ofstream& scratch_;
  std::string name_;
  std::string line_;
  bool writing_ = false;   // rooms.txt is open and nothing failed yet
  bool written_ = false;   // rooms.txt holds at least one byte
  bool finished_ = false;  // commit has run
};

}  // namespace data
