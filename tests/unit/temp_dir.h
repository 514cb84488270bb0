#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>

#include "scoped_temp_dir.h"

/// Runs each test in a fresh temporary working directory of its own, so the
/// data files it writes are the test's alone; the directory goes afterwards,
/// whatever permissions the test left on it.
class in_temp_dir : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_.emplace("hotel-unit-");
    dir_->enter();
  }

  void TearDown() override { dir_.reset(); }

  [[nodiscard]] const std::filesystem::path& dir() const { return dir_->path(); }

 private:
  std::optional<support::scoped_temp_dir> dir_;
};
