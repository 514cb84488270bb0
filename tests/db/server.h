#pragma once

// The tests' way to the throwaway server that tests/db/pg-server starts for
// them (a ctest fixture starts it before the first test and removes it after
// the last, also when a test fails): a database of its own for each test,
// dropped at its end, and the statements a test checks the server's rows by.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "command_run.h"
#include "data/platform/database.h"
#include "files.h"

#ifndef HOTEL_PG_SERVER
#error "HOTEL_PG_SERVER must name tests/db/pg-server (a string literal)"
#endif
#ifndef HOTEL_DB_STATE
#error "HOTEL_DB_STATE must name the file that pg-server start wrote (a string literal)"
#endif

namespace db_test {

/// The server's folder, which holds its socket.
inline std::string server_folder(const std::filesystem::path& state = HOTEL_DB_STATE) {
  std::string folder = support::read_file(state);
  while (!folder.empty() && folder.back() == '\n') folder.pop_back();
  return folder;
}

inline std::string conninfo_of(const std::string& folder, const std::string& database) {
  return "host=" + folder + " user=postgres dbname=" + database;
}

/// Runs `sql` on `db`, failing the test when the server refuses it; the rows.
inline data::os::database_rows query(data::os::database& db, const std::string& sql,
                                     const std::vector<std::string>& parameters = {}) {
  data::os::database_rows rows;
  const data::os::database_status status = db.run(sql, parameters, &rows);
  EXPECT_TRUE(status.ok) << sql << ": " << status.message;
  return rows;
}

/// The single value of a query of one row and one column.
inline std::string value(data::os::database& db, const std::string& sql,
                         const std::vector<std::string>& parameters = {}) {
  const data::os::database_rows rows = query(db, sql, parameters);
  if (rows.size() != 1 || rows.front().size() != 1) return "<no single value>";
  return rows.front().front().value_or("NULL");
}

inline data::os::database connect(const std::string& conninfo) {
  data::os::database_status status;
  std::optional<data::os::database> db = data::os::database::connect(conninfo, status);
  if (!db) throw std::runtime_error("cannot connect to " + conninfo + ": " + status.message);
  return std::move(*db);
}

/// A database of the test's own on the tests' server, made empty and dropped
/// at the end: tests that run at once never see each other's rows.
class scratch_database {
 public:
  explicit scratch_database(std::string folder = server_folder()) : folder_(std::move(folder)) {
    const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
    name_ = "t_" + std::to_string(
                       std::hash<std::string>{}(std::string(test->test_suite_name()) + '.' + test->name()));
    data::os::database admin = db_test::connect(conninfo_of(folder_, "postgres"));
    query(admin, "drop database if exists " + name_ + " with (force)");
    query(admin, "create database " + name_);
  }
  scratch_database(const scratch_database&) = delete;
  scratch_database& operator=(const scratch_database&) = delete;
  ~scratch_database() {
    data::os::database_status status;
    if (auto admin = data::os::database::connect(conninfo_of(folder_, "postgres"), status)) {
      (void)admin->run("drop database if exists " + name_ + " with (force)");
    }
  }

  /// What `hotel export --db` and `hotel group report --db` are given.
  [[nodiscard]] std::string conninfo() const { return conninfo_of(folder_, name_); }
  [[nodiscard]] data::os::database connect() const { return db_test::connect(conninfo()); }

 private:
  std::string folder_;
  std::string name_;
};

/// A server of a test's own, for a test that stops it: started in a new
/// folder, stopped and removed at the end, whatever the test found.
class own_server {
 public:
  explicit own_server(const std::filesystem::path& state) : state_(state) { script("start"); }
  own_server(const own_server&) = delete;
  own_server& operator=(const own_server&) = delete;
  ~own_server() { (void)support::run_in(".", {"stop", state_.string()}, HOTEL_PG_SERVER); }

  /// Stops it at once, as a power cut would: no transaction under way survives.
  void kill() { script("kill"); }
  void restart() { script("restart"); }
  [[nodiscard]] std::string folder() const { return server_folder(state_); }

 private:
  void script(const std::string& action) {
    const support::run_result run = support::run_in(".", {action, state_.string()}, HOTEL_PG_SERVER);
    if (run.status != 0) throw std::runtime_error("pg-server " + action + ": " + run.err);
  }
  std::filesystem::path state_;
};

}  // namespace db_test
