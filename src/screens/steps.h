#pragma once

#include <fstream>
#include <functional>
#include <string_view>
#include <type_traits>
#include <utility>

#include "console/console.h"
#include "data/books/folder_lock.h"
#include "data/books/journalled_change.h"
#include "data/records/snapshot.h"

namespace screens {

// The steps of a screen that touch the data files, each under the folder
// lock: never keep one across a keyboard wait, nor while the step writes to
// the console: a terminal that stops taking output (Ctrl-S) would hold up
// every other copy.

/// Written once when a step has waited about a second for the folder lock.
inline constexpr std::string_view waiting_line = "Waiting for another terminal...";

/// The notice of a step of a screen that waits long for the folder lock:
/// waiting_line, at once, on a row of its own, which is gone once the wait is
/// over (the notice ends as the lock is made), the screen then as it was.
[[nodiscard]] data::lock_wait_notice waiting_notice(console::console& con);

/// The folder lock of one step of a screen, held while it lives: exclusive for
/// a step that reads and then writes, shared for one that only reads. A long
/// wait shows waiting_notice.
[[nodiscard]] data::folder_lock lock_step(console::console& con, data::lock_mode mode);

/// The write step of a screen (data::write_step), its long wait told by
/// waiting_notice: runs `step`, which reads and then commits its change, once
/// a change that an interrupted run left half made is settled, and returns
/// what it returns; `refused` when the lock could not be had or that change
/// could not be settled, and nothing was written, which the screen says as
/// write_error.
template <std::invocable<> Step>
[[nodiscard]] std::invoke_result_t<Step&> write_step(console::console& con,
                                                     std::invoke_result_t<Step&> refused, Step&& step) {
  return data::write_step(waiting_notice(con), std::move(refused), std::forward<Step>(step));
}

/// A snapshot of the data file `name` for a step that only reads: taken under
/// a shared lock that is released as soon as the file is open, so the step
/// may draw its rows while another copy writes.
[[nodiscard]] data::snapshot snapshot_step(console::console& con, std::string_view name);

/// Creates the data file `name` through `out`, under an exclusive lock, when
/// it is not there yet. A file that is there already is what this would
/// leave, so it needs no lock, which spares a step on every visit of a
/// screen. Nothing is said when it fails: a file that could not be created
/// reads as holding no record (with open_error where a pass says so), and the
/// step that would write it fails too and says so itself.
void touch_step(console::console& con, std::ofstream& out, std::string_view name);

}  // namespace screens
