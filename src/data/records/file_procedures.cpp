#include "data/records/file_procedures.h"

#include <array>
#include <cstdint>

#include "data/platform/file_system.h"
#include "data/records/files.h"

namespace data {

namespace {

const std::string& rooms_path() {
  static const std::string path(rooms_file);
  return path;
}

/// Closes `stream` and clears its state, whatever it did before, then opens
/// `name` with `mode`; a failed open leaves the state clean again.
template <typename Stream>
bool reopen(Stream& stream, std::string_view name, std::ios::openmode mode) {
  stream.close();
  stream.clear();
  stream.open(std::string(name), mode | std::ios::binary);
  if (stream.is_open()) return true;
  stream.clear();
  return false;
}

bool open_append(std::ofstream& out, std::string_view name) {
  return reopen(out, name, std::ios::out | std::ios::app);
}

/// Closes `out` and clears its state; false when the close failed.
bool close_checked(std::ofstream& out) {
  out.close();
  const bool closed = !out.fail();
  out.clear();
  return closed;
}

}  // namespace

outcome touch(std::ofstream& out, std::string_view name) {
  return open_append(out, name) && close_checked(out) ? outcome::done : outcome::write_failed;
}

bool is_file(std::string_view name) { return fs::regular_file_size(std::string(name)) >= 0; }

namespace detail {

// The line goes to the file through one open of its own, which reads the
// last byte, writes at the end and syncs; the stream is only left closed and
// clean, as every procedure leaves it.
bool append_line(std::ofstream& out, std::string_view name, std::string_view line) {
  out.close();
  out.clear();
  fs::in_place_file file{std::string(name)};
  return append_line_to(file, name, line);
}

bool append_line_to(fs::in_place_file& file, std::string_view name, std::string_view line) {
  if (!file.is_open()) return false;
  const std::int64_t size_before = file.size();
  if (size_before < 0) return false;
  char last = '\n';
  if (size_before > 0 && file.read_at(size_before - 1, &last, 1) != 1) return false;
  std::string text;
  if (last != '\n') text += '\n';
  text += line;
  if (!file.write_at(size_before, text)) {
    // Part of the line may have reached the file (a disk that filled up
    // midway); left there it would end every later read pass, so the file is
    // cut back to the records it held, one the append created to nothing.
    // Should the cut fail too, the failure is still the one to report.
    static_cast<void>(file.cut_to(size_before));
    return false;
  }
  // Written whole, the line stays even when a sync fails: the change's
  // commit tells it from one never made by the line in place.
  return file.sync() && (!file.created() || fs::sync_folder_of(std::string(name)));
}

bool open_for_pass(std::ifstream& in, std::string_view name) { return reopen(in, name, std::ios::in); }

bool may_exist(std::string_view name) { return fs::may_exist(std::string(name)); }

void end_pass(std::ifstream& in) {
  in.close();
  in.clear();
}

}  // namespace detail

replacement::replacement(std::ofstream& scratch, std::string_view name) : scratch_(scratch), name_(name) {
  scratch_.close();
  // A directory of that name stays, and opening it below fails, which makes
  // the replacement refuse.
  static_cast<void>(fs::remove_file(rooms_path()));
  writing_ = reopen(scratch_, rooms_file, std::ios::out | std::ios::trunc);
}

replacement::~replacement() {
  if (!finished_) abandon();
}

void replacement::write_line(std::string_view line) {
  if (!writing_) return;
  scratch_.write(line.data(), static_cast<std::streamsize>(line.size()));
  writing_ = scratch_.good();
  written_ = true;
}

bool replacement::rest_carried_over(const pass_result& pass) {
  if (pass.ended == outcome::done || pass.ended == outcome::stopped) return copy_rest(pass.stopped_at);
  // The pass handed over no record: the kept ones may stand for the file
  // only while it is not there.
  if (!file_opened(pass.ended)) return !detail::may_exist(name_);
  // A damaged line cannot be kept as a record, and carried over as it
  // stands it would keep the file damaged; only a hand can mend it. What
  // could not be read cannot be carried over at all.
  return false;
}

outcome replacement::commit(const pass_result& pass) {
  if (finished_) return outcome::write_failed;
  finished_ = true;
  const bool ready = writing_ && rest_carried_over(pass);
  if (!ready) {
    abandon();
    return outcome::write_failed;
  }
  if (!written_) {
    abandon();
    return remove_data_file() ? outcome::done : outcome::write_failed;
  }
  if (!install()) {
    abandon();
    return outcome::write_failed;
  }
  return fs::sync_folder_of(name_) ? outcome::done : outcome::write_failed;
}

bool replacement::copy_rest(std::streamoff from) {
  std::ifstream in(name_, std::ios::in | std::ios::binary);
  // A rest that begins past the end means the file is not the one the pass read.
  if (!in.seekg(0, std::ios::end) || in.tellg() < from || !in.seekg(from)) return false;
  std::array<char, 16384> chunk{};
  for (;;) {
    in.read(chunk.data(), static_cast<std::streamsize>(chunk.size()));
    const std::streamsize got = in.gcount();
    if (got > 0) {
      scratch_.write(chunk.data(), got);
      written_ = true;
    }
    if (!in) break;
  }
  return in.eof() && !in.bad() && scratch_.good();
}

bool replacement::install() {
  scratch_.flush();
  const bool flushed = scratch_.good();
  if (!close_checked(scratch_) || !flushed) return false;
  // The lines must be on disk before the name points at them; otherwise a
  // power cut right after the rename could leave an empty data file.
  return fs::sync_file(rooms_path()) && fs::rename_over(rooms_path(), name_);
}

bool replacement::remove_data_file() { return fs::remove_file(name_) && fs::sync_folder_of(name_); }

void replacement::abandon() {
  scratch_.close();
  scratch_.clear();
  static_cast<void>(fs::remove_file(rooms_path()));
}

}  // namespace data
