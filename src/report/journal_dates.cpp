/*
 * Tests a journal line's date against a filter's two ends, comparing them as text.
 */
#include "report/journal_dates.h"

#include <cstddef>

namespace report {

namespace {

constexpr std::size_t date_length = 10;  // YYYY-MM-DD

}  // namespace

// The result is a view of the entry's text, not a copy.
std::string_view date_of(const data::journal_entry& e) {
  return std::string_view(e.time).substr(0, date_length);
}

// Text order is date order for YYYY-MM-DD; the filter's room is not tested.
bool admits(const journal_filter& filter, std::string_view date) {
  return (!filter.from || date >= *filter.from) && (!filter.to || date <= *filter.to);
}

bool admits(const journal_filter& filter, const data::journal_entry& e) { return admits(filter, date_of(e)); }

}  // namespace report
