// The folder lock switched off: every lock is had at once and nothing is
// locked. Only the benchmark's build without the lock (hotel_unlocked) uses
// this file in place of the platform's, to weigh what the lock costs; that
// build must never serve clerks, who would then lose each other's updates.

#include "data/books/folder_lock.h"

namespace data::fs {

outcome lock_folder(lock_mode /*mode*/, bool /*wait*/) { return outcome::done; }

void unlock_folder() {}

}  // namespace data::fs
