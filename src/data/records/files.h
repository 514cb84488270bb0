#pragma once

#include <string_view>

namespace data {

/// The program's six record files, all in the working directory. Five hold records,
/// one per line; rooms.txt is scratch through which a data file is rewritten.
inline constexpr std::string_view information_file = "information.txt";
inline constexpr std::string_view rooms_file = "rooms.txt";
inline constexpr std::string_view accounting_file = "accounting.txt";
inline constexpr std::string_view shipping_file = "shipping.txt";
inline constexpr std::string_view party_file = "party.txt";
/// The rooms reserved ahead, one reservation_record a line.
inline constexpr std::string_view reservations_file = "reservations.txt";

/// The journal of every change (journal.h): append only, never rewritten.
/// It grows by about 50 to 200 bytes a change and must be backed up with the data files.
inline constexpr std::string_view journal_file = "journal.txt";

/// The intent of a journalled change: written over in place before each
/// change and marked done after it, so that the next exclusive step can finish
/// or undo a change a crash interrupted (journalled_change.h). Back it up with
/// the others when it is there.
inline constexpr std::string_view journal_intent_file = "journal.pending";

/// Optional, written by the owner: the hotel's name and address, printed at
/// the head of a receipt. The program never writes it.
inline constexpr std::string_view receipt_header_file = "receipt-header.txt";

/// Not a data file: the running copies of the program lock it to take turns
/// on the others (folder_lock.h). It holds nothing and needs no backup.
inline constexpr std::string_view lock_file = "hotel.lock";

}  // namespace data
