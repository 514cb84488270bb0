/*
 * Takes a line's date as the first characters of its time and compares it as text with the
 * filter's inclusive ends, never its room.
 */
#include "report/reads/journal_dates.h"

#include "data/rules/calendar.h"

namespace report {

std::string_view date_of(const data::journal_entry& e) {
  return std::string_view(e.time).substr(0, data::day_text_length);
}

bool admits(const journal_filter& filter, std::string_view date) {
  return (!filter.from || date >= *filter.from) && (!filter.to || date <= *filter.to);
}

bool admits(const journal_filter& filter, const data::journal_entry& e) { return admits(filter, date_of(e)); }

}  // namespace report
