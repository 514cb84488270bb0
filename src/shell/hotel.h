#pragma once

#include <cstdint>
#include <fstream>

#include "shell/console.h"

/// The front office of the hotel: the room capacities, the file streams the
/// screens share, and the screens themselves as its operations.
class hotel {
 public:
  /// A hotel drawing on `con`, which must outlive it.
  explicit hotel(console& con);

  /// The main menu loop. Ends the process with status 1 on Q; end of input
  /// leaves it through end_of_input.
  [[noreturn]] void menu();

  void reservation();
  void bill();
  void accounting();
  void shipping();

 protected:
  const std::int32_t single_beds = 100;
  const std::int32_t double_beds = 200;
  const std::int32_t triple_beds = 100;

  // Every open of these starts from a clean state and is closed at the end of
  // its one operation, so one screen's pass never disturbs another's.
  std::ifstream input1;   ///< read passes over information.txt
  std::ifstream input2;   ///< read passes over accounting.txt and shipping.txt
  std::ifstream input3;   ///< read passes over party.txt
  std::ofstream output1;  ///< appends to information.txt
  std::ofstream output2;  ///< rooms.txt for the bill; accounting.txt and shipping.txt
  std::ofstream output3;  ///< party.txt; rooms.txt for the accounting

  console& con;
};
