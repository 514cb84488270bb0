#pragma once

#include <cstdint>
#include <optional>
#include <ostream>
#include <string>

// The changes of a room's stay before its checkout, each a correction: one
// journalled change under the exclusive folder lock that rewrites the room's
// record in information.txt, with the clerk's reason. Each returns the exit
// status as the corrections do (corrections.h).

namespace report {

/// Gives room `room`'s stay `days` days from its arrival, fewer or more.
/// Refused for a room not booked, or booked twice in information.txt, for
/// days fewer than 1 or the days it has, for a stay whose charge could not be
/// kept to the cent, and for a lengthening that runs into a reservation of
/// the room, which it names.
int change_stay(std::int32_t room, std::int32_t days, const std::string& reason, std::ostream& out,
                std::ostream& err);

/// The words of a guest to put in place of the stored ones; each given one
/// is a word as the screens read it.
struct guest_words {
  std::optional<std::string> first_name, family_name, city, telephone;
};

/// Puts the given words in place of those of room `room`'s guest. Refused
/// for a room not booked, or booked twice, and when the words are those
/// stored already.
int change_guest(std::int32_t room, const guest_words& words, const std::string& reason, std::ostream& out,
                 std::ostream& err);

}  // namespace report
