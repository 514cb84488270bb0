#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>

#include "shell/console.h"
#include "shell/hotel.h"

/// Runs screens on string streams, in a fresh working directory of their own
/// so the data files they write are the test's alone.
class screen_test : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (std::filesystem::temp_directory_path() / "hotel-unit-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
    previous_ = std::filesystem::current_path();
    std::filesystem::current_path(dir_);
  }

  void TearDown() override {
    std::filesystem::current_path(previous_);
    std::filesystem::remove_all(dir_);
  }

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

 private:
  std::filesystem::path dir_;
  std::filesystem::path previous_;
};
