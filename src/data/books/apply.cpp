#include "data/books/apply.h"

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>
#include <variant>

#include "data/platform/file_system.h"
#include "data/records/file_procedures.h"
#include "data/records/record_io.h"

namespace data {

namespace {

/// The longest tail of a data file read back to tell an append in place.
constexpr std::int64_t most_tail_bytes = std::int64_t{1} << 20;

// An append is durable once its data is synced, and, in a file it created,
// once the folder holds the name: append_record sees to both.
template <record R>
outcome apply_file(const append_change<R>& change, fs::in_place_file* opened) {
  if (opened != nullptr) return append_record_to(*opened, change.file, change.added);
  std::ofstream out;
  return append_record(out, change.file, change.added);
}

// The replacement syncs rooms.txt before its rename and the folder after it.
template <record R, typename Drops>
outcome apply_file(rewrite_change<R, Drops> change, fs::in_place_file* /*opened*/) {
  std::ofstream scratch;
  replacement rewrite(scratch, change.file);
  std::ifstream in;
  const auto pass = read_pass<R>(in, change.file, [&](const R& r) {
    if (!change.drops(r)) rewrite.keep(r);
    // Once rooms.txt has failed the commit refuses; the rest need not be read.
    return rewrite.good();
  });
  if (change.added) rewrite.keep(*change.added);
  return rewrite.commit(pass);
}

outcome apply_file(no_change /*change*/, fs::in_place_file* /*opened*/) { return outcome::done; }

template <record R>
outcome in_place(const append_change<R>& change, std::int64_t data_size) {
  const std::string path(change.file);
  const std::int64_t size = fs::regular_file_size(path);
  if (size < 0) return fs::may_exist(path) ? outcome::unreadable : outcome::under_way;
  if (size <= data_size) return outcome::under_way;
  if (size - data_size > most_tail_bytes) return outcome::unreadable;
  std::ifstream in(path, std::ios::in | std::ios::binary);
  std::string tail(static_cast<std::size_t>(size - data_size), '\0');
  if (!in.seekg(data_size) || !in.read(tail.data(), static_cast<std::streamsize>(tail.size()))) {
    return outcome::unreadable;
  }
  const std::string line = format_record(change.added);
  return tail == line || tail == '\n' + line ? outcome::done : outcome::under_way;
}

template <record R, typename Drops>
outcome in_place(rewrite_change<R, Drops> change, std::int64_t /*data_size*/) {
  std::vector<R> dropped;
  std::ifstream in;
  const auto pass = read_pass<R>(in, change.file, [&](const R& r) {
    if (change.drops(r)) dropped.push_back(r);
  });
  if (!records_known(pass.ended)) return outcome::unreadable;
  // The record added is compared in the form it is stored in: a total just
  // computed (12.8 - 3.2) is in place as the line that was written of it (9.6).
  const bool made =
      change.added ? dropped.size() == 1 && format_record(dropped.front()) == format_record(*change.added)
                   : dropped.empty();
  return made ? outcome::done : outcome::under_way;
}

outcome in_place(no_change /*change*/, std::int64_t /*data_size*/) { return outcome::done; }

/// Both in place; unreadable when either file could not be read.
template <typename First, typename Second>
outcome in_place(both_changes<First, Second> change, std::int64_t data_size) {
  const outcome first = in_place(change.first, data_size);
  const outcome second = in_place(std::move(change.second), data_size);
  if (first == outcome::unreadable || second == outcome::unreadable) return outcome::unreadable;
  return first == outcome::done && second == outcome::done ? outcome::done : outcome::under_way;
}

template <record R>
outcome cut_back(const append_change<R>& change, std::int64_t data_size) {
  const std::string path(change.file);
  return fs::regular_file_size(path) <= data_size || fs::truncate_file(path, data_size)
             ? outcome::done
             : outcome::write_failed;
}

template <typename C>
outcome cut_back(const C& /*change*/, std::int64_t /*data_size*/) {
  return outcome::done;
}

/// The append's part is cut back; the rewrite has none.
template <typename First, typename Second>
outcome cut_back(const both_changes<First, Second>& change, std::int64_t data_size) {
  return cut_back(change.first, data_size);
}

// The append first, which can be cut back when the rewrite then fails; the
// rewrite is renamed into place in one step, or not at all. A part whose
// last sync failed is in place all the same: the other is still made, and
// the failure told, so that the commit finds both in place and says the
// change stands unconfirmed. Neither stands when the rewrite was not made.
template <typename First, typename Second>
outcome apply_file(both_changes<First, Second> change, fs::in_place_file* opened) {
  const std::int64_t before =
      opened != nullptr ? opened->size()
                        : std::max<std::int64_t>(fs::regular_file_size(std::string(change.first.file)), 0);
  if (before < 0) return outcome::write_failed;
  const outcome first = apply_file(change.first, opened);
  if (first != outcome::done && in_place(change.first, before) != outcome::done) return first;
  const outcome second = apply_file(change.second, nullptr);
  if (second == outcome::done) return first;
  if (in_place(change.second, before) == outcome::done) return outcome::write_failed;
  static_cast<void>(cut_back(change.first, before));
  return outcome::write_failed;
}

// An append's file is opened for its size; any other kind's `file` (empty
// for none) is looked at by its name.
template <record R>
std::int64_t size_before(const append_change<R>& change, std::string_view /*file*/,
                         std::optional<fs::in_place_file>& opened) {
  opened.emplace(std::string(change.file));
  return opened->is_open() ? opened->size() : -1;
}

/// The append's file, opened for its size.
template <typename First, typename Second>
std::int64_t size_before(const both_changes<First, Second>& change, std::string_view file,
                         std::optional<fs::in_place_file>& opened) {
  return size_before(change.first, file, opened);
}

template <typename C>
std::int64_t size_before(const C& /*change*/, std::string_view file,
                         std::optional<fs::in_place_file>& /*opened*/) {
  return file.empty() ? 0 : std::max<std::int64_t>(fs::regular_file_size(std::string(file)), 0);
}

template <typename F>
auto with_change(const entry_body& body, F&& act) {
  return std::visit([&act](const auto& e) { return act(change_of(e)); }, body);
}

}  // namespace

outcome apply_entry(const entry_body& body, fs::in_place_file* opened) {
  return with_change(body, [opened](auto change) { return apply_file(std::move(change), opened); });
}

std::int64_t size_before_change(const entry_body& body, std::optional<fs::in_place_file>& opened) {
  const std::string_view file = file_of(body);
  return with_change(body, [file, &opened](const auto& change) { return size_before(change, file, opened); });
}

outcome entry_in_place(const entry_body& body, std::int64_t data_size) {
  return with_change(body, [data_size](auto change) { return in_place(std::move(change), data_size); });
}

outcome cut_part_back(const entry_body& body, std::int64_t data_size) {
  return with_change(body, [data_size](const auto& change) { return cut_back(change, data_size); });
}

std::string_view file_of(const entry_body& body) {
  const std::vector<std::string_view> files = files_of(body);
  return files.empty() ? std::string_view() : files.front();
}

std::vector<std::string_view> files_of(const entry_body& body) {
  return with_change(body, [](const auto& change) -> std::vector<std::string_view> {
    if constexpr (requires { change.file; }) {
      return {change.file};
    } else if constexpr (requires { change.second.file; }) {
      return {change.first.file, change.second.file};
    } else {
      return {};
    }
  });
}

}  // namespace data
