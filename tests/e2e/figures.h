// The figures a reliability report quotes (how each bad input or signal
// ended), printed by the tests that measure them only when asked for, so that
// a passing run stays quiet: HOTEL_TEST_FIGURES set to anything but the empty
// string, as in
//
//   HOTEL_TEST_FIGURES=1 ./build-test/tests/e2e_tests --gtest_filter='Signals/*'

#pragma once

#include <cstdlib>
#include <iostream>
#include <ostream>

namespace e2e {

/// Standard output when figures are asked for, else a stream that drops them.
inline std::ostream& figures() {
  static std::ostream dropped(nullptr);
  static const bool wanted = [] {
    const char* value = std::getenv("HOTEL_TEST_FIGURES");
    return value != nullptr && *value != '\0';
  }();
  return wanted ? std::cout : dropped;
}

}  // namespace e2e
