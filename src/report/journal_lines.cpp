#include "report/journal_lines.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <string>
#include <variant>

#include "data/exit_status.h"
#include "data/record_io.h"
#include "data/records.h"

namespace report {

namespace {

/// The kinds whose first field is a receipt number: a checkout takes it, the
/// others name a number taken earlier and change how that receipt reads.
constexpr std::array<std::string_view, 3> receipt_kinds{data::checkout_entry::kind, data::void_entry::kind,
                                                        data::refund_entry::kind};

/// The kinds whose lines may name a room: see about_room.
constexpr std::array<std::string_view, 4> room_kinds{data::booking_entry::kind, data::checkout_entry::kind,
                                                     data::cancel_room_entry::kind, data::refund_entry::kind};

}  // namespace

bool journal_of(command_files& files, read_problems& problems, std::ostream& err) {
  if (!take_snapshot(std::nullopt, true, files, err)) {
    problems.status = data::exit_status::failed;
    return false;
  }
  if (unreadable(*files.journal)) {
    problems.journal(err, *files.journal, {});
    return false;
  }
  return true;
}

bool names_a_receipt(const data::line_head& head) {
  return std::find(receipt_kinds.begin(), receipt_kinds.end(), head.kind) != receipt_kinds.end();
}

std::optional<std::int32_t> receipt_of(const data::line_head& head) {
  std::int32_t number = 0;
  if (!names_a_receipt(head) || !data::parse_field(head.first_field(), number)) return std::nullopt;
  return number;
}

bool may_name_room(const data::line_head& head, std::int32_t room) {
  if (std::find(room_kinds.begin(), room_kinds.end(), head.kind) == room_kinds.end()) return false;
  // Any text that reads as the number holds its digits: most lines are
  // passed over by that search alone.
  const std::string digits = std::to_string(room < 0 ? -std::int64_t{room} : std::int64_t{room});
  if (head.fields.find(digits) == std::string_view::npos) return false;
  std::size_t pos = 0;
  for (std::string_view item = data::detail::next_item(head.fields, pos); !item.empty();
       item = data::detail::next_item(head.fields, pos)) {
    std::int32_t number = 0;
    if (data::parse_field(item, number) && number == room) return true;
  }
  return false;
}

bool takes_a_number(std::string_view kind) {
  return kind == data::checkout_entry::kind || kind == data::refund_entry::kind;
}

std::string_view kind_of(const data::entry_body& body) {
  return std::visit([](const auto& e) { return std::decay_t<decltype(e)>::kind; }, body);
}

}  // namespace report
