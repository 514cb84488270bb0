#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>

#include "data/platform/database.h"

// The Windows build has no PostgreSQL client: the export and the group's
// reports need the Linux build, and say so before they connect.

namespace data::os {

struct database::connection {};

database::database(std::unique_ptr<connection> c) : connection_(std::move(c)) {}
database::database(database&&) noexcept = default;
database& database::operator=(database&&) noexcept = default;
database::~database() = default;

std::optional<database> database::connect(const std::string& /*conninfo*/, database_status& status) {
  status = {false, "this build has no PostgreSQL client"};
  return std::nullopt;
}

database_status database::run(std::string_view /*sql*/, std::span<const std::string> /*parameters*/,
                              database_rows* /*rows*/) {
  return {false, "this build has no PostgreSQL client"};
}

database_status database::copy_in(std::string_view /*copy_sql*/,
                                  const std::function<bool(const copy_sender&)>& /*write*/,
                                  std::string_view /*abandoned*/) {
  return {false, "this build has no PostgreSQL client"};
}

bool database_supported() noexcept { return false; }

}  // namespace data::os
