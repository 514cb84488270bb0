// The data files the robustness tests start from: a few whole records in
// each, so that whatever a test does to the program can be checked against
// what was stored before it.

#pragma once

#include <string_view>
#include <utility>

namespace e2e {

inline constexpr std::string_view seeded_guests =
    "101 Anna Berg Oslo 555 S 150 3\n205 Jon Lie Bergen 777 D 99.5 2\n";
inline constexpr std::string_view seeded_parties = "3 100 12/05\n";
inline constexpr std::string_view seeded_payroll = "S 10 16 64\n";
inline constexpr std::string_view seeded_charges = "Taxi 100 10\n";

/// Each data file with its seeded content, as written before the program starts.
inline constexpr std::pair<std::string_view, std::string_view> seeded_files[] = {
    {"information.txt", seeded_guests},
    {"party.txt", seeded_parties},
    {"accounting.txt", seeded_payroll},
    {"shipping.txt", seeded_charges},
};

}  // namespace e2e
