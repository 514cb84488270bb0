#pragma once

// The check each read-pass target makes of its record type, on a data file
// made of the fuzzer's bytes:
//
// - the pass reads to the end of the file, handing over every line that is
//   a record and skipping every other, and is complete exactly when it met
//   no damaged line;
// - every record it hands over is storable, and its line reads back as a
//   record whose line is the same: the written form is a fixed point;
// - a pass told to stop after k records stops where the line after the k-th
//   begins: the bytes from there on read as the remaining records;
// - a replacement that keeps every record refuses, leaving the file as it
//   was, when the pass met a damaged line, and otherwise writes their lines,
//   and a pass over the new file hands over the same records.
//
// The first two bytes of an input give a number of line feeds put before the
// rest of it, so that short inputs also reach the reader's chunk boundaries.

#include <cstddef>
#include <cstdint>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <vector>

#include "data/records/file_procedures.h"
#include "data/records/record_io.h"
#include "data/records/records.h"
#include "files.h"
#include "fuzz_support.h"

namespace fuzz {

/// Reads a written line, its line feed included, as exactly one record.
template <data::record R>
bool read_one(const std::string& text, R& out) {
  return text.ends_with('\n') &&
         data::parse_line(std::string_view(text).substr(0, text.size() - 1), out).whole();
}

/// True when both records hold the same fields; reals are compared in their
/// written form, which is all a file keeps of them.
template <data::record R>
bool same_fields(const R& a, const R& b) {
  return std::apply(
      [&b](const auto&... x) {
        return std::apply(
            [&](const auto&... y) {
              const auto same = [](const auto& u, const auto& v) {
                if constexpr (std::is_same_v<std::remove_cvref_t<decltype(u)>, double>) {
                  return data::format_real(u) == data::format_real(v);
                } else {
                  return u == v;
                }
              };
              return (same(x, y) && ...);
            },
            data::fields(b));
      },
      data::fields(a));
}

template <data::record R>
std::vector<R> read_all(std::string_view name, data::pass_result& pass, std::size_t stop_after = SIZE_MAX) {
  std::vector<R> records;
  std::ifstream in;
  pass = data::read_pass<R>(in, name, [&](const R& r) {
    records.push_back(r);
    return records.size() < stop_after;
  });
  return records;
}

template <data::record R>
std::string lines_of(const std::vector<R>& records) {
  std::string lines;
  for (const R& r : records) data::append_record_line(lines, r);
  return lines;
}

template <data::record R>
void check_read_pass(std::string_view name, const std::uint8_t* bytes, std::size_t size) {
  const in_scratch_directory here;
  remove_program_files();
  if (size < 2) return;
  const std::size_t padding = (std::size_t{bytes[0]} | std::size_t{bytes[1]} << 8) % 20000;
  const std::string file =
      std::string(padding, '\n') + std::string(reinterpret_cast<const char*>(bytes) + 2, size - 2);
  seed_file(name, file);

  data::pass_result pass;
  const std::vector<R> records = read_all<R>(name, pass);
  require(data::file_opened(pass.ended), "the pass could not open the file");
  require(static_cast<std::size_t>(pass.stopped_at) == file.size(), "the pass did not read to the end");
  require((pass.ended == data::outcome::done) == !pass.damage,
          "the outcome does not say whether the pass met a damaged line");
  require(!pass.damage || pass.damage->number > static_cast<std::int64_t>(padding),
          "a blank line was taken for a damaged one");

  for (const R& r : records) {
    require(data::is_storable(r), "a record handed over is not storable");
    const std::string line = data::format_record(r);
    R back{};
    require(read_one(line, back), "a record's line does not read back as one record");
    require(same_fields(r, back), "a record's line reads back as another record");
    require(data::format_record(back) == line, "a record's line is not its own written form");
  }

  // An early stop after k records: the rest of the file reads as the others.
  if (!records.empty()) {
    const std::size_t k = bytes[0] % records.size();
    data::pass_result early;
    const std::vector<R> first = read_all<R>(name, early, k == 0 ? 1 : k);
    const std::size_t stop = k == 0 ? 1 : k;
    require(first.size() == stop, "an early stop handed over another count");
    seed_file(name, std::string_view(file).substr(static_cast<std::size_t>(early.stopped_at)));
    data::pass_result tail;
    const std::vector<R> others = read_all<R>(name, tail);
    require(others.size() == records.size() - stop, "the rest after an early stop holds another count");
    require(lines_of(others) ==
                lines_of(std::vector<R>(records.begin() + static_cast<std::ptrdiff_t>(stop), records.end())),
            "the rest after an early stop holds other records");
    seed_file(name, file);
  }

  // A replacement that keeps every record.
  {
    std::ofstream scratch;
    std::ifstream in;
    data::replacement rewrite(scratch, name);
    const auto again = data::read_pass<R>(in, name, [&rewrite](const R& r) { rewrite.keep(r); });
    require(again.stopped_at == pass.stopped_at && again.damage == pass.damage, "a second pass differs");
    require((rewrite.commit(again) == data::outcome::done) == !pass.damage,
            "the replacement did not refuse exactly a damaged file");
  }
  require(!file_exists("rooms.txt"), "the replacement left its scratch file");
  if (pass.damage) {
    require(support::read_file(name) == file, "a refused replacement changed the file");
    return;
  }
  const std::string expected = lines_of(records);
  if (expected.empty()) {
    require(!file_exists(name), "a replacement with nothing to keep left the file");
    return;
  }
  require(support::read_file(name) == expected, "the replacement did not write the kept lines");
  data::pass_result after;
  const std::vector<R> reread = read_all<R>(name, after);
  require(lines_of(reread) == lines_of(records), "the replaced file hands over other records");
  require(static_cast<std::size_t>(after.stopped_at) == expected.size() && after.ended == data::outcome::done,
          "the replaced file reads otherwise");
}

}  // namespace fuzz
