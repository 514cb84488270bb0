#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "data/books/journal_reading.h"

// The number series of the books, one row each: every number a series
// gives runs 1, 2, 3 ... in journal order, none missing and none given
// twice. A series is found by each line's head alone, so that a line that
// does not read whole keeps its number, as the program that gives the next
// one counts it (last_receipt).

namespace data {

/// One series: the word a finding names its numbers by, and the number a
/// line takes of it, read from the line's head; nothing for a line that
/// takes none.
struct number_series {
  std::string_view name;
  std::optional<std::int32_t> (*taken_by)(const line_head& head);
};

/// The receipt number a checkout or a credit note (refund) takes: one
/// series for both, as a receipt shows them.
[[nodiscard]] std::optional<std::int32_t> receipt_taken(const line_head& head);

/// The number a close takes: its first field.
[[nodiscard]] std::optional<std::int32_t> close_taken(const line_head& head);

/// Every series the books number.
inline constexpr std::array<number_series, 2> book_series{{
    {"receipt", receipt_taken},
    {"close", close_taken},
}};

/// Follows each series of book_series through the journal's lines: memory
/// for the last number of each, whatever the journal's length.
class series_check {
 public:
  /// Takes the head of the journal's line `line`; a finding for each
  /// number it takes out of turn.
  void next(const line_head& head, std::int64_t line, std::vector<std::string>& findings);

 private:
  std::array<std::int32_t, book_series.size()> last_{};
};

}  // namespace data
