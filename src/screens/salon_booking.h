#pragma once

#include <fstream>

#include "console/console.h"

namespace screens {

/// Books the salon for one date: shows the total and appends a party record
/// unless the date is taken. Reads and writes party.txt alone; `parties_in`
/// makes its read passes.
void book_salon(console::console& con, std::ifstream& parties_in);

}  // namespace screens
