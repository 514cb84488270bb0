#pragma once

// The fixture and helpers of the tests of the file procedures on real files
// in a temporary working directory.

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "data/records/file_procedures.h"
#include "data/records/files.h"
#include "data/records/records.h"
#include "files.h"
#include "temp_dir.h"

namespace file_test {

namespace fs = std::filesystem;
using data::guest_record;

/// Runs each test in a fresh temporary working directory.
class file_procedures : public in_temp_dir {
 protected:
  std::ifstream in_;
  std::ofstream out_;
};

inline const std::string information(data::information_file);
inline const std::string rooms(data::rooms_file);

using support::write_file;
/// The file's bytes, or nothing when it cannot be opened.
using support::read_file_if_there;

inline bool exists(const std::string& name) {
  return fs::symlink_status(name).type() != fs::file_type::not_found;
}

inline const std::string line1 = "101 Anna Berg Oslo 555 S 150 3\n";
inline const std::string line2 = "102 Ole Lund Bergen 556 D 200 2\n";
inline const std::string line3 = "103 Kari Dahl Moss 557 T 99.5 1\n";
inline const std::string line4 = "104 Per Holm Rjukan 558 S 120 4\n";
inline const std::string line5 = "105 Liv Moe Hamar 559 D 180 5\n";

inline std::string crlf(std::string line) {
  line.back() = '\r';
  return line + '\n';
}
inline std::string unbroken(const std::string& line) { return line.substr(0, line.size() - 1); }

struct rooms_read {
  std::vector<std::int32_t> rooms;
  data::pass_result pass;
};

inline rooms_read read_rooms(std::ifstream& in, const std::string& name = information) {
  rooms_read result;
  result.pass =
      data::read_pass<guest_record>(in, name, [&](const guest_record& g) { result.rooms.push_back(g.room); });
  return result;
}

/// Rewrites information.txt keeping the guests for which `keep` is true.
template <typename F>
data::outcome rewrite(std::ifstream& in, std::ofstream& out, F keep) {
  data::replacement replace(out, data::information_file);
  const auto pass = data::read_pass<guest_record>(in, information, [&](const guest_record& g) {
    if (keep(g)) replace.keep(g);
  });
  return replace.commit(pass);
}

inline bool keep_all(const guest_record&) { return true; }

}  // namespace file_test
