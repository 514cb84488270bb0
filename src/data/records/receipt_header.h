#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace data {

/// The optional receipt header (receipt-header.txt): the hotel's name and
/// address as the owner typed them, one line each, line feeds and a
/// trailing carriage return removed. Empty when there is no such file.
/// Nothing when it exists but could not be read. At most max_header_lines
/// lines of at most max_header_line_length bytes are taken, the rest ignored.
inline constexpr std::size_t max_header_lines = 10;
inline constexpr std::size_t max_header_line_length = 200;
[[nodiscard]] std::optional<std::vector<std::string>> read_receipt_header(std::string_view name);

}  // namespace data
