#pragma once

#include <ostream>
#include <string>

// `hotel export`: the lines of this folder's journal.txt that the group's
// server does not hold yet, sent to it as the house `house` in one
// transaction, after the highest line it holds. A cut at any moment leaves
// the server holding a whole first part of the journal; the next export
// sends the rest. Returns the exit status: 0 when the server took the lines,
// 1 when it did not (the line on `err` says why), 2 in a build without a
// server client.

namespace report {

int export_books(const std::string& conninfo, const std::string& house, std::ostream& out, std::ostream& err);

}  // namespace report
