/*
 * Opens the connection to the group's server and finds out how its schema stands to this
 * program's, with failures told on `err`. A caller gets its database from connect_to and hands it
 * to read_schema, which runs two queries and sorts the answer into a schema_state. Both report a
 * failing server through server_fault, so the lines have one form.
 */
#include "report/reads/server_books.h"

#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <utility>

#include "data/platform/database.h"
#include "data/records/exit_status.h"
#include "report/reads/server_sql.h"

namespace report {

void server_fault(std::ostream& err, std::string_view what, const data::os::database_status& status) {
  err << "hotel: " << what << ": " << status.message << '\n' << std::flush;
}

int no_server_client(std::ostream& err, std::string_view command) {
  err << "hotel: " << command << " needs the Linux build, which has the PostgreSQL client\n" << std::flush;
  return data::exit_status::usage;
}

std::optional<data::os::database> connect_to(const std::string& conninfo, std::ostream& err) {
  data::os::database_status status;
  std::optional<data::os::database> db = data::os::database::connect(conninfo, status);
  if (!db) server_fault(err, "the server could not be reached", status);
  return db;
}

schema_state read_schema(data::os::database& db, std::ostream& err) {
  data::os::database_rows rows;
  // to_regclass gives null for a table that is not there instead of failing, so a server without
  // the schema answers "f" here and is not taken for a fault.
  data::os::database_status status =
      db.run("select to_regclass('hotel.schema_version') is not null", {}, &rows);
  if (status.ok && rows.at(0).at(0) == "f") return schema_state::missing;
  if (status.ok) status = db.run("select max(version) from hotel.schema_version", {}, &rows);
  if (!status.ok) {
    server_fault(err, "the server's schema hotel could not be read", status);
    return schema_state::unreadable;
  }
  // max over an empty table still gives one row, holding null: `version` is then empty, passes
  // every test below and is told as "none".
  const std::optional<std::string>& version = rows.at(0).at(0);
  if (version && *version == std::to_string(schema_version)) return schema_state::current;
  // With a schema_version of 3, say, 1 and 2 are older, 4 is newer and 0 falls through to the last
  // message.
  if (version && std::stoll(*version) >= 1 && std::stoll(*version) < schema_version) {
    return schema_state::older;
  }
  if (version && std::stoll(*version) > schema_version) {
    err << "hotel: the server's schema hotel is of version " << *version << ", newer than this program's "
        << schema_version << ": use a newer hotel\n"
        << std::flush;
    return schema_state::newer;
  }
  err << "hotel: the server's schema hotel is of version " << version.value_or("none")
      << ", which this program does not know\n"
      << std::flush;
  return schema_state::unreadable;
}

}  // namespace report
