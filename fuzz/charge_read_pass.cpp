// libFuzzer target: the read pass and the replacement over shipping.txt as a file of charge records.

#include <cstddef>
#include <cstdint>

#include "data/records/files.h"
#include "data/records/records.h"
#include "read_pass_target.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
  fuzz::check_read_pass<data::charge_record>(data::shipping_file, bytes, size);
  return 0;
}
