/*
 * Builds the snapshot and file-creation steps on one folder lock whose wait is told on the
 * console.
 */
#include "screens/steps.h"

#include "data/records/file_procedures.h"

namespace screens {

data::lock_wait_notice waiting_notice(console::console& con) {
  // Both callbacks hold `con` by reference, so the console must outlive the notice.
  return {[&con] { con.show_notice(waiting_line); }, [&con] { con.clear_notice(); }};
}

data::folder_lock lock_step(console::console& con, data::lock_mode mode) {
  return data::folder_lock(mode, waiting_notice(con));
}

data::snapshot snapshot_step(console::console& con, std::string_view name) {
  const auto lock = lock_step(con, data::lock_mode::shared);
  // The snapshot is constructed before `lock` is destroyed, so the open happens under it.
  return data::snapshot(name);
}

void touch_step(console::console& con, std::ofstream& out, std::string_view name) {
  if (data::is_file(name)) return;
  const auto lock = lock_step(con, data::lock_mode::exclusive);
  // Without the lock, nothing is created.
  if (lock.held()) static_cast<void>(data::touch(out, name));
}

}  // namespace screens
