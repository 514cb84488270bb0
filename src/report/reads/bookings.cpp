#include "report/reads/bookings.h"

#include <algorithm>
#include <cstddef>
#include <string_view>
#include <variant>

#include "data/books/apply.h"
#include "data/rules/calendar.h"
#include "report/reads/command_files.h"

namespace report {

bool room_stay::see(const data::journal_entry& e) {
  // A booking's or a check-in's guest record: the stay began at its line.
  if (const data::guest_record* added = data::guest_added(e.body); added != nullptr) {
    if (added->room != room_) return false;
    last_ = booked{*added, {e.time, e.user}};
    return true;
  }
  return std::visit(
      [this](const auto& body) {
        if constexpr (requires { data::changed_guest(body); }) {
          if (!last_ || body.guest.room != room_ || !data::same_record(body.guest, last_->guest)) {
            return false;
          }
          last_->guest = data::changed_guest(body);
          return true;
        } else {
          return false;
        }
      },
      e.body);
}

std::optional<booking_line> room_stay::line_of(const data::guest_record& g) const {
  if (!last_ || !data::same_record(last_->guest, g)) return std::nullopt;
  return last_->line;
}

std::vector<std::optional<booking_line>> booking_lines(data::snapshot& journal,
                                                       std::span<const data::guest_record> guests,
                                                       data::journal_pass& pass) {
  std::vector<std::optional<booking_line>> found(guests.size());
  // One stay for each room, at the room's first place in `guests`.
  std::vector<std::optional<room_stay>> stays(guests.size());
  for (std::size_t at = 0; at < guests.size(); ++at) {
    if (at == 0 || guests[at - 1].room != guests[at].room) stays[at].emplace(guests[at].room);
  }
  pass = read_entries(journal, [&](const data::journal_entry& e) {
    if (!data::facts_of(e.body).about_rooms) return;
    // The room of a line that begins a stay, or changes one.
    const data::guest_record* g = data::guest_added(e.body);
    if (g == nullptr) {
      g = std::visit(
          [](const auto& body) -> const data::guest_record* {
            if constexpr (requires { data::changed_guest(body); }) {
              return &body.guest;
            } else {
              return nullptr;
            }
          },
          e.body);
    }
    if (g == nullptr) return;
    const auto first =
        std::lower_bound(guests.begin(), guests.end(), g->room,
                         [](const data::guest_record& r, std::int32_t room) { return r.room < room; });
    if (first == guests.end() || first->room != g->room) return;
    room_stay& stay = *stays[static_cast<std::size_t>(first - guests.begin())];
    if (!stay.see(e)) return;
    for (auto at = first; at != guests.end() && at->room == g->room; ++at) {
      if (auto line = stay.line_of(*at)) {
        found[static_cast<std::size_t>(at - guests.begin())] = std::move(line);
      }
    }
  });
  return found;
}

std::string arrival_date(const booking_line& line) { return line.time.substr(0, data::day_text_length); }

std::optional<std::int64_t> due_day(const booking_line& line, std::int32_t days) {
  const auto arrived = data::day_number(arrival_date(line));
  if (!arrived) return std::nullopt;
  return *arrived + days;
}

stay_dates::stay_dates(const std::optional<booking_line>& line, std::int32_t days) {
  if (!line) return;
  booked_at = line->time;
  booked_by = line->user;
  arrived = arrival_date(*line);
  if (const auto due = due_day(*line, days)) due_out = data::format_day(data::day_numbered(*due));
}

}  // namespace report
