#include "data/check.h"

#include <fstream>

#include "data/files.h"
#include "data/folder_lock.h"
#include "data/records.h"

namespace data {

namespace {

/// Reads `name` as a file of R records. The damaged lines are gathered while
/// the lock is held and told once it is free, so the check never holds the
/// lock while it writes to a terminal.
template <record R>
file_check check_file(std::string_view name, const std::function<void()>& on_long_wait) {
  file_check checked{.file = name, .unreadable = false, .damaged = {}};
  std::ifstream in;
  const folder_lock lock(lock_mode::shared, on_long_wait);
  const pass_result pass = read_pass<R>(
      in, name, [](const R&) {}, [&checked](const damaged_line& d) { checked.damaged.push_back(d); });
  checked.unreadable = !records_known(pass.outcome);
  return checked;
}

}  // namespace

std::array<file_check, 4> check_data_files(const std::function<void()>& on_long_wait) {
  return {
      check_file<guest_record>(information_file, on_long_wait),
      check_file<party_record>(party_file, on_long_wait),
      check_file<payroll_record>(accounting_file, on_long_wait),
      check_file<charge_record>(shipping_file, on_long_wait),
  };
}

}  // namespace data
