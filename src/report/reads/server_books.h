#pragma once

#include <optional>
#include <ostream>
#include <string>
#include <string_view>

#include "data/platform/database.h"

// What the export and the group's reports share on the group's server: the
// connection, told in one line when it cannot be made, and the schema's
// version, refused when it is newer than this program's.

namespace report {

/// The one line a command says when the server could not do what it asked:
/// "hotel: the server ...: <the server's reason>".
void server_fault(std::ostream& err, std::string_view what, const data::os::database_status& status);

/// The connection to `conninfo`; nothing, with the line on `err`, when this
/// build has no server client or the server could not be reached.
[[nodiscard]] std::optional<data::os::database> connect_to(const std::string& conninfo, std::ostream& err);

/// How the server's schema stands to this program's.
enum class schema_state {
  missing,    ///< no schema hotel yet
  current,    ///< this program's version
  older,      ///< an earlier program's: hotel export brings it up to date
  newer,      ///< a later program's: refused
  unreadable  ///< the server did not answer
};

/// The server's schema version, told on `err` when it is newer than this
/// program's or cannot be read.
[[nodiscard]] schema_state read_schema(data::os::database& db, std::ostream& err);

/// The line of a build without a server client, and its exit status (2: the
/// build cannot do what the command line asks).
[[nodiscard]] int no_server_client(std::ostream& err, std::string_view command);

}  // namespace report
