#pragma once

#include <string_view>

// The SQL the program runs on a group's server, built in from sql/schema.sql
// and sql/group_reports.sql, the files an accountant reads and runs by hand.

namespace report {

/// The version of the schema this program creates, as schema.sql inserts it.
extern const int schema_version;

/// sql/schema.sql: the schema `hotel`, its journal lines and its views.
extern const std::string_view schema_sql;

/// sql/group_reports.sql: the functions of the group's reports.
extern const std::string_view group_reports_sql;

}  // namespace report
