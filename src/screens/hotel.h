#pragma once

#include <cstdint>
#include <fstream>
#include <string>

#include "console/console.h"
#include "data/records/exit_status.h"
#include "data/records/room_types.h"

namespace screens {

/// The front office of the hotel: the room capacities, the file streams the
/// screens share, and the screens themselves as its operations.
class hotel {
 public:
  /// A hotel drawing on `con`, which must outlive it. In screens/menu.cpp.
  explicit hotel(console::console& con);

  /// The clerk's Q: the program ends with this status.
  static constexpr int quit_status = data::exit_status::quit;

  /// The main menu loop. Returns quit_status on Q, once the console has left
  /// the screen; end of input leaves it through end_of_input. In
  /// screens/menu.cpp.
  [[nodiscard]] int menu();

  void reservation();  ///< room and salon bookings, in screens/reservation.cpp
  void bill();         ///< checkout of paid rooms, in screens/bill.cpp
  void accounting();   ///< payroll hours and totals, in screens/accounting.cpp
  void shipping();     ///< taxi and shipping charges, in screens/shipping.cpp

 protected:
  const std::int32_t single_beds = data::single_rooms.rooms();
  const std::int32_t double_beds = data::double_rooms.rooms();
  const std::int32_t triple_beds = data::triple_rooms.rooms();

  // Every open of these starts from a clean state and is closed at the end of
  // its one operation, so one screen's pass never disturbs another's.
  std::ifstream input1;   ///< read passes over information.txt
  std::ifstream input2;   ///< read passes over accounting.txt and shipping.txt
  std::ifstream input3;   ///< read passes over party.txt
  std::ofstream output1;  ///< information.txt made when missing
  std::ofstream output2;  ///< accounting.txt and shipping.txt made when missing
  std::ofstream output3;  ///< party.txt made when missing

  console::console& con;
  /// A line for the clerk that the main menu shows once, on its notice row,
  /// when it is drawn next (the receipt a bill took); empty: none.
  std::string menu_notice;
};

}  // namespace screens
