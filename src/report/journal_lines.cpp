#include "report/journal_lines.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <variant>

#include "data/exit_status.h"
#include "data/record_io.h"
#include "data/records.h"

namespace report {

namespace {

/// True when `text` holds `digits` (some digits) anywhere. Each place that
/// starts with the first digit is compared on the second before the rest:
/// the first digit alone is common in a line's numbers and dates.
bool holds(std::string_view text, std::string_view digits) {
  const char* at = text.data();
  const char* const end = at + text.size();
  while (static_cast<std::size_t>(end - at) >= digits.size()) {
    at = static_cast<const char*>(std::memchr(at, digits.front(), static_cast<std::size_t>(end - at)));
    if (at == nullptr || static_cast<std::size_t>(end - at) < digits.size()) return false;
    if ((digits.size() == 1 || at[1] == digits[1]) && std::string_view(at, digits.size()) == digits) {
      return true;
    }
    ++at;
  }
  return false;
}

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
  return data::some_kind_named(
      head.kind, [](const data::kind_facts& f) { return f.receipt != data::receipt_use::none; });
}

std::optional<std::int32_t> receipt_of(const data::line_head& head) {
  std::int32_t number = 0;
  if (!names_a_receipt(head) || !data::parse_field(head.first_field(), number)) return std::nullopt;
  return number;
}

bool may_name_room(const data::line_head& head, std::int32_t room) {
  if (!data::some_kind_named(head.kind, [](const data::kind_facts& f) { return f.about_rooms; }))
    return false;
  // Any text that reads as the number holds its digits: most lines are
  // passed over by that search alone.
  std::array<char, 16> text{};
  const std::int64_t magnitude = room < 0 ? -std::int64_t{room} : std::int64_t{room};
  const std::string_view digits(
      text.data(),
      static_cast<std::size_t>(std::to_chars(text.begin(), text.end(), magnitude).ptr - text.data()));
  if (!holds(head.fields, digits)) return false;
  std::size_t pos = 0;
  for (std::string_view item = data::detail::next_item(head.fields, pos); !item.empty();
       item = data::detail::next_item(head.fields, pos)) {
    std::int32_t number = 0;
    if (data::parse_field(item, number) && number == room) return true;
  }
  return false;
}

bool takes_a_number(std::string_view kind) {
  return data::some_kind_named(
      kind, [](const data::kind_facts& f) { return f.receipt == data::receipt_use::takes; });
}

std::string_view kind_of(const data::entry_body& body) {
  return std::visit([](const auto& e) { return std::decay_t<decltype(e)>::kind; }, body);
}

}  // namespace report
