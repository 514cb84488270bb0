#pragma once

#include <array>
#include <string_view>

namespace data {

/// The job letters a line of accounting.txt may start with: secretary,
/// security, maintenance and cleaners.
inline constexpr std::array<char, 3> job_letters{'S', 'C', 'M'};

/// The branch words a line of shipping.txt may start with.
inline constexpr std::array<std::string_view, 2> branch_words{"Taxi", "Shipper"};

}  // namespace data
