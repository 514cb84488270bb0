#pragma once

#include <ostream>
#include <string>

// The owner's acknowledgement of a hand edit of journal.txt: each break of
// its chain that the check names gets a `reseal` line of its own, which
// records where the break is and the hashes found and expected, in the
// owner's words. The edited lines stay as they are and so do their breaks:
// they show in the journal and its report, and the check takes them as
// acknowledged.

namespace report {

/// Reseals every break of the chain that no reseal acknowledges yet, in one
/// write step under the exclusive lock, for `reason`. Returns the exit
/// status: 0 when each is resealed, or when there is none (said so); 1 when
/// the journal could not be read or written; 3 when the last line stands
/// unconfirmed by the disk.
int reseal(const std::string& reason, std::ostream& out, std::ostream& err);

}  // namespace report
