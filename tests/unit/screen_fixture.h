#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>

#include "shell/console.h"
#include "shell/hotel.h"
#include "temp_dir.h"

/// Runs screens on string streams, in a fresh working directory.
class screen_test : public in_temp_dir {
 protected:
  /// Gives the screens `typed` as the clerk's whole input.
  void type(const std::string& typed) {
    in_.str(typed);
    in_.clear();
  }

  [[nodiscard]] std::string output() const { return out_.str(); }

  static std::string read_file(const std::string& name) {
    std::ifstream file(name, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
  }

  static void write_file(const std::string& name, const std::string& content) {
    std::ofstream(name, std::ios::binary) << content;
  }

  static bool exists(const std::string& name) { return std::filesystem::exists(name); }

  std::istringstream in_;
  std::ostringstream out_;
  console con_{in_, out_, false};
  hotel hotel_{con_};
};
