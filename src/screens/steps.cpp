/*
 * Lets the screens reach the data files under the folder lock. The snapshot and the touch both
 * take it through lock_step, so a long wait looks the same in either, and each holds it as a local
 * that is released on return.
 */
#include "screens/steps.h"

#include "data/file_procedures.h"

namespace screens {

namespace {

/// The waiting line of one lock step: shown by show(), and gone with this.
class waiting_notice {
 public:
  explicit waiting_notice(console::console& con) : con_(con) {}
  // Clears only a line that was shown, so a lock had at once leaves the console alone.
  ~waiting_notice() {
    if (shown_) con_.clear_notice();
  }
  waiting_notice(const waiting_notice&) = delete;
  waiting_notice& operator=(const waiting_notice&) = delete;

  void show() {
    con_.show_notice(waiting_line);
    shown_ = true;
  }

 private:
  console::console& con_;
  bool shown_ = false;
};

}  // namespace

data::folder_lock lock_step(console::console& con, data::lock_mode mode) {
  waiting_notice notice(con);
  return data::folder_lock(mode, [&notice] { notice.show(); });
}

data::snapshot snapshot_step(console::console& con, std::string_view name) {
  // A local outlives the building of the returned value, so the snapshot is made while the lock is
  // still held.
  const auto lock = lock_step(con, data::lock_mode::shared);
  return data::snapshot(name);
}

void touch_step(console::console& con, std::ofstream& out, std::string_view name) {
  if (data::is_file(name)) return;
  const auto lock = lock_step(con, data::lock_mode::exclusive);
  if (lock.held()) static_cast<void>(data::touch(out, name));
}

}  // namespace screens
