#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// A connection to a PostgreSQL server: the statements the export and the
// group's reports run, and a bulk load through COPY. The client library's
// part, one file per platform (database_posix.cpp links libpq; the Windows
// build has no server client and says so), picked by the build.

namespace data::os {

/// The rows a statement returned, each value as the server's text; nothing
/// for a NULL.
using database_rows = std::vector<std::vector<std::optional<std::string>>>;

/// How a call on the server ended: ok, or the server's or the client's first
/// line of what went wrong.
struct database_status {
  bool ok = true;
  std::string message;
};

class database {
 public:
  /// Connects to the server `conninfo` names, as libpq takes it (a
  /// postgresql:// URI or "host=... dbname=...", the PG* environment filling
  /// in what it leaves out); nothing, with the reason in `status`, when the
  /// connection could not be made.
  [[nodiscard]] static std::optional<database> connect(const std::string& conninfo, database_status& status);

  database(database&&) noexcept;
  database& operator=(database&&) noexcept;
  database(const database&) = delete;
  database& operator=(const database&) = delete;
  ~database();

  /// Runs `sql`, one statement or several without parameters, or one
  /// statement with `parameters` as $1, $2 ... (text); the rows of the last
  /// statement go to `rows` when given.
  database_status run(std::string_view sql, std::span<const std::string> parameters = {},
                      database_rows* rows = nullptr);

  /// Sends one block of a COPY's data; false when the connection failed.
  using copy_sender = std::function<bool(std::string_view block)>;

  /// Runs `copy_sql`, a COPY ... FROM STDIN, and calls `write` with a sender
  /// of its data, in blocks of any size; false from `write` abandons the
  /// COPY, which then fails with `abandoned`.
  database_status copy_in(std::string_view copy_sql, const std::function<bool(const copy_sender&)>& write,
                          std::string_view abandoned);

 private:
  struct connection;
  explicit database(std::unique_ptr<connection> c);
  std::unique_ptr<connection> connection_;
};

/// False in a build that has no server client (the Windows build).
[[nodiscard]] bool database_supported() noexcept;

}  // namespace data::os
