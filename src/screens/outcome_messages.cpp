/*
 * Turns how a step ended into the text a screen prints; both functions only build strings, leaving
 * the printing to their callers.
 */
#include "screens/outcome_messages.h"

namespace screens {

std::string damage_note(const data::damaged_line& damaged) {
  return damaged.file + std::string(damage_before) + std::to_string(damaged.number) +
         std::string(damage_after);
}

std::string outcome_message(data::outcome ended, const std::optional<data::damaged_line>& damage) {
  switch (ended) {
    case data::outcome::done:
    case data::outcome::stopped:
    case data::outcome::missing:
    case data::outcome::unknown_kind:
      return {};
    case data::outcome::cannot_open:
    case data::outcome::unreadable:
      return std::string(open_error);
    case data::outcome::damaged:
      // `damage` counts for this outcome alone, so a caller may pass it along with any other.
      if (damage) return damage_note(*damage);
      return std::string(write_error);
    case data::outcome::unconfirmed:
      return std::string(unconfirmed_write);
    case data::outcome::under_way:
    case data::outcome::write_failed:
    case data::outcome::busy:
    case data::outcome::lock_failed:
      return std::string(write_error);
  }
  // Reached only by a value no case lists; without a default label, compilers can warn of a
  // forgotten enumerator.
  return std::string(write_error);
}

}  // namespace screens
