/*
 * Asks the group's database server for figures summed over several houses and prints them as two
 * sections, one row per house and then the group's row. The three public functions fill in the
 * period and the titles, and group_rows does the work: it connects, checks the schema, runs both
 * queries in one transaction and writes the document. The sums are the server's own; here its text
 * values are only converted to the type of their column. Results are matched to columns by
 * position, so the column arrays must keep the order in which the server's functions return them.
 */
#include "report/reads/group_report.h"

#include <array>
#include <cstdint>
#include <optional>
#include <ostream>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "data/platform/database.h"
#include "data/records/exit_status.h"
#include "report/reads/document.h"
#include "report/reads/period_report.h"
#include "report/reads/server_books.h"

namespace report {

namespace {

// The columns of the server's hotel.group_period, and of hotel.group_period_total after the house.
constexpr std::array<section_column, 8> house_day_columns{{
    {"house", "House", kind::word, 8},
    {"checkouts", "Checkouts", kind::count, 9},
    {"rooms", "Rooms", kind::amount, 10},
    {"refunds", "Refunds", kind::amount, 9},
    {"salon", "Salon", kind::amount, 8},
    {"no_shows", "No-shows", kind::amount, 8},
    {"fees", "Branch fees", kind::amount, 11},
    {"takings", "Takings", kind::amount, 10},
}};
// The group's row has the same figures without a house name, so it is a view of the same array
// from the second column on. The full table fills the 80 columns exactly, 73 for the values and 7
// separators; a wider column has to take its space from another.
constexpr std::span<const section_column> group_day_columns = std::span(house_day_columns).subspan(1);

// The columns of the server's hotel.group_occupancy, and of hotel.group_occupancy_total.
constexpr std::array<section_column, 8> house_occupancy_columns{{
    {"house", "House", kind::word, 12},
    {"rooms", "Rooms", kind::count, 5},
    {"room_nights_available", "Avail.", kind::count, 7},
    {"room_nights_sold", "Sold", kind::count, 6},
    // A share, shown to two decimals as an amount is.
    {"occupancy_percent", "Occ. %", kind::amount, 7},
    {"room_revenue", "Revenue", kind::amount, 15},
    {"adr", "ADR", kind::amount, 9},
    {"revpar", "RevPAR", kind::amount, 9},
}};
// An array of its own, since the first column is the number of houses in place of a name, and the
// room and night counts are a column wider to hold sums.
constexpr std::array<section_column, 8> group_occupancy_columns{{
    {"houses", "Houses", kind::count, 6},
    {"rooms", "Rooms", kind::count, 6},
    {"room_nights_available", "Avail.", kind::count, 8},
    {"room_nights_sold", "Sold", kind::count, 7},
    {"occupancy_percent", "Occ. %", kind::amount, 7},
    {"room_revenue", "Revenue", kind::amount, 15},
    {"adr", "ADR", kind::amount, 9},
    {"revpar", "RevPAR", kind::amount, 9},
}};

/// One of the group's reports: the server's function of the houses' rows
/// and the one of the group's row, with their sections' titles and columns.
struct group_query {
  // Filled by position at both places of use, so a new or moved field must be followed there. The
  // titles are strings of their own because they are put together from the dates; the views point
  // to literals and constant arrays.
  std::string_view what;  ///< what the server could not give, when it could not
  std::string_view houses_sql;
  std::string_view total_sql;
  std::string houses_title;
  std::string total_title;
  std::span<const section_column> house_columns;
  std::span<const section_column> total_columns;
};

/// A value of the server's row as its column holds it.
row_value cell(const std::optional<std::string>& text, kind type) {
  // A null from the server stays a missing value, shown as a dash in text and null in JSON, and is
  // not turned into 0. For the other values the column's kind must fit what the server sends, as
  // stoll and stod throw on text that does not begin with a number.
  if (!text) return std::monostate{};
  switch (type) {
    case kind::count:
      return std::int64_t{std::stoll(*text)};
    case kind::amount:
    case kind::quantity:
      return std::stod(*text);
    case kind::word:
      break;
  }
  return *text;
}

// One vector serves all the rows. That works because each pass overwrites every cell, nulls
// included, and doc.row has written the values out before the next row replaces them.
void rows_of(document& doc, const data::os::database_rows& rows, std::span<const section_column> columns) {
  std::vector<row_value> cells(columns.size());
  for (const auto& row : rows) {
    for (std::size_t i = 0; i < columns.size(); ++i) cells[i] = cell(row.at(i), columns[i].type);
    doc.row(cells);
  }
}

/// The houses' rows of `query` over `from` to `to` and the group's row.
int group_rows(const std::string& conninfo, const std::string& from, const std::string& to,
               const group_query& query, form how, std::ostream& out, std::ostream& err) {
  // The checks run from the cheapest on: a build without database support stops before connecting,
  // and a failed connection before the schema is read. Up to the last check nothing is written to
  // out.
  if (!data::os::database_supported()) return no_server_client(err, "group report");
  std::optional<data::os::database> db = connect_to(conninfo, err);
  if (!db) return data::exit_status::failed;
  const schema_state state = read_schema(*db, err);
  if (state == schema_state::missing) {
    err << "hotel: the server holds no house's books yet: hotel export sends them\n" << std::flush;
  } else if (state == schema_state::older) {
    err << "hotel: the server's schema hotel is older than this program's: hotel export brings it up to "
           "date\n"
        << std::flush;
  }
  // Stops for any state but current, also for one without a message above: the queries below count
  // on functions of the present schema.
  if (state != schema_state::current) return data::exit_status::failed;
  // Bound to $1 and $2 of both queries, so the two cover the same period and the dates never
  // become part of the SQL text.
  const std::vector<std::string> period{from, to};
  data::os::database_rows houses;
  data::os::database_rows total;
  // Both in one snapshot of the server, so that the total is the sum of the rows shown.
  data::os::database_status status = db->run("begin transaction isolation level repeatable read read only");
  // Each step runs only if the one before went well, so status still holds the first failure when
  // it is reported.
  if (status.ok) status = db->run(query.houses_sql, period, &houses);
  if (status.ok) status = db->run(query.total_sql, period, &total);
  if (!status.ok) {
    server_fault(err, query.what, status);
    return data::exit_status::failed;
  }
  // Created only now, with both results in memory, so that a failed query leaves no half-written
  // document on out.
  document doc(out, how);
  doc.begin_section("houses", query.houses_title, query.house_columns);
  rows_of(doc, houses, query.house_columns);
  doc.begin_section("group", query.total_title, query.total_columns);
  rows_of(doc, total, query.total_columns);
  doc.finish();
  return data::exit_status::done;
}

/// The houses' takings over `from` to `to` and the group's sum, titled by `days`.
int group_takings(const std::string& conninfo, const std::string& from, const std::string& to,
                  const std::string& days, form how, std::ostream& out, std::ostream& err) {
  // The day and the period report differ only in their dates and in the words of days that end
  // both titles, so they share this query.
  const group_query takings{"the server could not give the group's takings",
                            "select * from hotel.group_period($1, $2)",
                            "select * from hotel.group_period_total($1, $2)",
                            "Takings of the group's houses " + days,
                            "The group's takings " + days,
                            house_day_columns,
                            group_day_columns};
  return group_rows(conninfo, from, to, takings, how, out, err);
}

}  // namespace

int group_day_report(const std::string& conninfo, const std::string& date, form how, std::ostream& out,
                     std::ostream& err) {
  // A single day is asked for as a period that begins and ends on the same date.
  return group_takings(conninfo, date, date, "on " + date, how, out, err);
}

int group_period_report(const std::string& conninfo, const journal_filter& dates, form how, std::ostream& out,
                        std::ostream& err) {
  // An end that dates leaves open is sent as an empty text, because both parameters must be given.
  // The titles take their wording from period_words, which sees the filter itself.
  return group_takings(conninfo, dates.from.value_or(""), dates.to.value_or(""), period_words(dates), how,
                       out, err);
}

int group_occupancy_report(const std::string& conninfo, const std::string& from, const std::string& to,
                           form how, std::ostream& out, std::ostream& err) {
  // Both ends are required here, unlike in the period report, so the titles can name them
  // directly.
  const std::string range = "from " + from + " to " + to;
  const group_query occupancy{"the server could not give the group's occupancy",
                              "select * from hotel.group_occupancy($1, $2)",
                              "select * from hotel.group_occupancy_total($1, $2)",
                              "Occupancy of the group's houses " + range,
                              "The group's occupancy " + range,
                              house_occupancy_columns,
                              group_occupancy_columns};
  return group_rows(conninfo, from, to, occupancy, how, out, err);
}

}  // namespace report
