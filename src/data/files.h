#pragma once

#include <string_view>

namespace data {

/// The program's five files, all in the working directory. Four hold records,
/// one per line; rooms.txt is scratch through which a data file is rewritten.
inline constexpr std::string_view information_file = "information.txt";
inline constexpr std::string_view rooms_file = "rooms.txt";
inline constexpr std::string_view accounting_file = "accounting.txt";
inline constexpr std::string_view shipping_file = "shipping.txt";
inline constexpr std::string_view party_file = "party.txt";

/// Not a data file: the running copies of the program lock it to take turns
/// on the others (folder_lock.h). It holds nothing and needs no backup.
inline constexpr std::string_view lock_file = "hotel.lock";

}  // namespace data
