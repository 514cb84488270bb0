/*
 * Runs statements and COPY loads over one libpq connection and turns each failure into a one-line
 * message in a database_status. connect() hands out a database only once the connection stands;
 * run() and copy_in() then borrow its handle, so they need an object that has not been moved from.
 * Results are freed by their owners on every return path, after any message or rows have been
 * copied out.
 */
#include <libpq-fe.h>

#include <climits>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "data/platform/database.h"

namespace data::os {

namespace {

struct connection_closer {
  void operator()(PGconn* c) const noexcept { PQfinish(c); }
};
struct result_clearer {
  void operator()(PGresult* r) const noexcept { PQclear(r); }
};
using owned_result = std::unique_ptr<PGresult, result_clearer>;

/// The first line of a message of libpq or the server, without its "ERROR:  ".
std::string first_line(const char* message) {
  std::string_view text = message == nullptr ? "" : message;
  // Without a newline, find gives npos and the whole text stays. "ERROR:  no such table\nLINE 1:
  // ..." ends as "no such table".
  text = text.substr(0, text.find('\n'));
  for (const std::string_view head : {"ERROR:  ", "FATAL:  "}) {
    if (text.starts_with(head)) text.remove_prefix(head.size());
  }
  return text.empty() ? std::string("the server gave no reason") : std::string(text);
}

database_status failure(const char* message) { return {false, first_line(message)}; }

// An empty statement (PGRES_EMPTY_QUERY) or a COPY waiting for data counts as a failure here.
bool succeeded(const PGresult* r) {
  const ExecStatusType s = PQresultStatus(r);
  return s == PGRES_COMMAND_OK || s == PGRES_TUPLES_OK;
}

void take_rows(const PGresult* r, database_rows& rows) {
  rows.clear();
  const int columns = PQnfields(r);
  for (int row = 0; row < PQntuples(r); ++row) {
    auto& values = rows.emplace_back();
    for (int column = 0; column < columns; ++column) {
      if (PQgetisnull(r, row, column) != 0) {
        values.emplace_back();
      } else {
        // Built from pointer and length, so an empty value becomes an empty string, distinct from
        // the nothing of a NULL.
        values.emplace_back(std::in_place, PQgetvalue(r, row, column),
                            static_cast<std::size_t>(PQgetlength(r, row, column)));
      }
    }
  }
}

}  // namespace

struct database::connection {
  std::unique_ptr<PGconn, connection_closer> handle;
};

database::database(std::unique_ptr<connection> c) : connection_(std::move(c)) {}
// Defaulted here, where connection is a complete type, as the unique_ptr needs to delete it.
database::database(database&&) noexcept = default;
database& database::operator=(database&&) noexcept = default;
database::~database() = default;

std::optional<database> database::connect(const std::string& conninfo, database_status& status) {
  auto c = std::make_unique<connection>();
  // libpq returns an object even for a failed connection, and it too must be finished; owning it
  // before the checks does that on each early return.
  c->handle.reset(PQconnectdb(conninfo.c_str()));
  if (c->handle == nullptr) {
    status = {false, "out of memory"};
    return std::nullopt;
  }
  if (PQstatus(c->handle.get()) != CONNECTION_OK) {
    status = failure(PQerrorMessage(c->handle.get()));
    return std::nullopt;
  }
  // Journal words are sent as UTF-8, whatever the server's own encoding;
  // the server's notices (a table that exists already) are not the clerk's.
  PQsetClientEncoding(c->handle.get(), "UTF8");
  PQsetNoticeProcessor(
      c->handle.get(), [](void* /*arg*/, const char* /*message*/) {}, nullptr);
  status = {};
  return database(std::move(c));
}

database_status database::run(std::string_view sql, std::span<const std::string> parameters,
                              database_rows* rows) {
  PGconn* c = connection_->handle.get();
  const std::string text(sql);
  owned_result r;
  if (parameters.empty()) {
    // Only this call takes several statements; PQexecParams accepts a single one.
    r.reset(PQexec(c, text.c_str()));
  } else {
    // These pointers borrow from `parameters`, which must stay unchanged until the call returns.
    std::vector<const char*> values;
    values.reserve(parameters.size());
    for (const std::string& p : parameters) values.push_back(p.c_str());
    r.reset(PQexecParams(c, text.c_str(), static_cast<int>(values.size()), nullptr, values.data(), nullptr,
                         nullptr, 0));
  }
  if (r == nullptr) return failure(PQerrorMessage(c));
  if (!succeeded(r.get())) return failure(PQresultErrorMessage(r.get()));
  if (rows != nullptr) take_rows(r.get(), *rows);
  return {};
}

database_status database::copy_in(std::string_view copy_sql,
                                  const std::function<bool(const copy_sender&)>& write,
                                  std::string_view abandoned) {
  PGconn* c = connection_->handle.get();
  const std::string text(copy_sql);
  owned_result started(PQexec(c, text.c_str()));
  if (started == nullptr) return failure(PQerrorMessage(c));
  if (PQresultStatus(started.get()) != PGRES_COPY_IN) return failure(PQresultErrorMessage(started.get()));
  bool sent = true;
  // After one failed block `sent` stays false and later blocks are not sent. The size check comes
  // before the cast, since libpq takes the length as an int.
  const copy_sender send = [c, &sent](std::string_view block) {
    sent = sent && block.size() <= static_cast<std::size_t>(INT_MAX) &&
           PQputCopyData(c, block.data(), static_cast<int>(block.size())) == 1;
    return sent;
  };
  const bool written = write(send);
  const std::string reason(abandoned);
  // Ends the COPY in every case, so that the server's answer says how it went.
  if (PQputCopyEnd(c, written ? nullptr : reason.c_str()) != 1) return failure(PQerrorMessage(c));
  database_status status;
  // Reads until libpq returns null, without which the connection would not take the next command;
  // the first failure is the one kept.
  while (owned_result r{PQgetResult(c)}) {
    if (status.ok && !succeeded(r.get())) status = failure(PQresultErrorMessage(r.get()));
  }
  if (status.ok && !written) status = {false, reason};
  // Catches a failed send even when `write` ignored it and returned true.
  if (status.ok && !sent) status = failure(PQerrorMessage(c));
  return status;
}

bool database_supported() noexcept { return true; }

}  // namespace data::os
