/*
 * Matches guest records to the journal lines that added them, then turns a matched line's time
 * into arrival and due dates. The journal pass fills one slot per guest, and stay_dates takes such
 * a slot, whether filled or empty.
 */
#include "report/reads/bookings.h"

#include <algorithm>
#include <cstddef>
#include <string_view>
#include <variant>

#include "data/rules/calendar.h"
#include "report/reads/command_files.h"

namespace report {

std::vector<std::optional<booking_line>> booking_lines(data::snapshot& journal,
                                                       std::span<const data::guest_record> guests,
                                                       data::journal_pass& pass) {
  std::vector<std::optional<booking_line>> found(guests.size());
  pass = read_entries(journal, [&](const data::journal_entry& e) {
    // A booking's or a check-in's guest record: the stay began at its line.
    const data::guest_record* added = data::guest_added(e.body);
    if (added == nullptr) return;
    const auto first =
        std::lower_bound(guests.begin(), guests.end(), added->room,
                         [](const data::guest_record& g, std::int32_t room) { return g.room < room; });
    // Guests of one room stand together, so the walk ends at the next room; lower_bound may
    // already give the end.
    for (auto at = first; at != guests.end() && at->room == added->room; ++at) {
      if (data::fields(*at) != data::fields(*added)) continue;
      // A later matching line overwrites an earlier one, so the last one read stands.
      found[static_cast<std::size_t>(at - guests.begin())] = booking_line{e.time, e.user};
    }
  });
  return found;
}

// A time shorter than a date comes back whole, without a throw.
std::string arrival_date(const booking_line& line) { return line.time.substr(0, data::day_text_length); }

std::optional<std::int64_t> due_day(const booking_line& line, std::int32_t days) {
  const auto arrived = data::day_number(arrival_date(line));
  if (!arrived) return std::nullopt;
  // Day numbers carry over month ends: 2026-02-27 plus 3 days is 2026-03-02.
  return *arrived + days;
}

stay_dates::stay_dates(const std::optional<booking_line>& line, std::int32_t days) {
  if (!line) return;
  booked_at = line->time;
  booked_by = line->user;
  arrived = arrival_date(*line);
  // Without a valid arrival date only due_out stays empty; the other three are already set.
  if (const auto due = due_day(*line, days)) due_out = data::format_day(data::day_numbered(*due));
}

}  // namespace report
