#pragma once

#include <gtest/gtest.h>

#include <cstddef>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <string_view>

#include "console/console.h"
#include "files.h"
#include "screens/hotel.h"
#include "temp_dir.h"

using support::read_file;
using support::write_file;

/// The key wait that ends every screen.
inline constexpr std::string_view key_prompt = "Press any key to return main menu.";

/// How many times `part` stands in `text`, the copies not overlapping.
inline std::size_t occurrences(std::string_view text, std::string_view part) {
  std::size_t n = 0;
  for (auto at = text.find(part); at != std::string_view::npos; at = text.find(part, at + part.size())) ++n;
  return n;
}

/// What the clerk saw after the last clear screen.
inline std::string last_screen(const std::string& output) {
  const auto at = output.rfind("\x1b[2J");
  return at == std::string::npos ? output : output.substr(at + 4);
}

/// Runs screens on string streams, in a fresh working directory.
class screen_test : public in_temp_dir {
 protected:
  /// Gives the screens `typed` as the clerk's whole input.
  void type(const std::string& typed) {
    in_.str(typed);
    in_.clear();
  }

  /// What the screens wrote, all of it.
  [[nodiscard]] std::string output() {
    con_.out().flush();
    return out_.str();
  }

  static bool exists(const std::string& name) { return std::filesystem::exists(name); }

  std::istringstream in_;
  std::ostringstream out_;
  console::console con_{in_, out_, false};
  screens::hotel hotel_{con_};
};
