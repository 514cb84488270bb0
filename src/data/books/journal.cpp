#include "data/books/journal.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <ios>

#include "data/books/journal_chain.h"
#include "data/records/file_procedures.h"
#include "data/records/record_io.h"

namespace data {

namespace {

// ---- writing ------------------------------------------------------------------

/// A real in the stored form of the data files.
void append_item(std::string& line, double v) { line += format_real(v); }
void append_item(std::string& line, std::int32_t v) { append_field(line, v); }
void append_item(std::string& line, char v) { append_field(line, v); }
void append_item(std::string& line, const std::string& v) { append_field(line, v); }

void append_item(std::string& line, const reason_text& v) { line += encode_reason(v.text); }

/// A close's words: "-" for none, and a text that would encode as "-" escaped.
constexpr std::string_view no_note = "-";
constexpr std::string_view dash_note = "%2D";
void append_item(std::string& line, const note_text& v) {
  if (v.text.empty()) {
    line += no_note;
  } else if (v.text == no_note) {
    line += dash_note;
  } else {
    line += encode_reason(v.text);
  }
}

template <record R>
void append_item(std::string& line, const R& r);

template <record R>
void append_item(std::string& line, const std::vector<R>& list) {
  append_item(line, static_cast<std::int32_t>(list.size()));
  for (const auto& r : list) {
    line.push_back(' ');
    append_item(line, r);
  }
}

/// Appends each field of the tuple, one blank between them.
template <typename Tuple>
void append_items(std::string& line, const Tuple& items) {
  detail::append_separated(line, items, [&line](const auto& item) { append_item(line, item); });
}

template <record R>
void append_item(std::string& line, const R& r) {
  append_items(line, fields(r));
}

// ---- checking -----------------------------------------------------------------

bool storable_item(std::int32_t v) { return storable_field(v); }
bool storable_item(const std::string& v) { return storable_field(v); }
template <record R>
bool storable_item(const R& r) {
  return data::is_storable(r);
}
bool storable_item(const reason_text& v) { return !v.text.empty() && v.text.size() <= max_reason_length; }
bool storable_item(const note_text& v) { return v.text.size() <= max_reason_length; }
template <record R>
bool storable_item(const std::vector<R>& list) {
  return std::all_of(list.begin(), list.end(), [](const R& r) { return data::is_storable(r); });
}

// ---- reading ------------------------------------------------------------------

/// Splits one line into its blank-separated items, as a record's line is split.
class line_items {
 public:
  explicit line_items(std::string_view line) noexcept : line_(line) {}

  [[nodiscard]] bool next(std::string_view& item) noexcept {
    item = detail::next_item(line_, pos_);
    return !item.empty();
  }

  /// True when nothing but blanks is left.
  [[nodiscard]] bool at_end() const noexcept { return is_blank_line(line_.substr(pos_)); }

  /// An upper bound on the items left: a count field larger than this is damage.
  [[nodiscard]] std::size_t most_items_left() const noexcept { return (line_.size() - pos_) / 2 + 1; }

 private:
  std::string_view line_;
  std::size_t pos_ = 0;
};

template <typename T>
requires(!record<T>) bool read_item(line_items& in, T& out) {
  std::string_view item;
  return in.next(item) && parse_field(item, out);
}

template <record R>
bool read_item(line_items& in, R& r);

bool read_item(line_items& in, reason_text& reason) {
  std::string_view item;
  if (!in.next(item)) return false;
  auto text = decode_reason(item);
  if (!text || text->empty() || text->size() > max_reason_length) return false;
  reason.text = std::move(*text);
  return true;
}

bool read_item(line_items& in, note_text& note) {
  std::string_view item;
  if (!in.next(item)) return false;
  if (item == no_note) {
    note.text.clear();
    return true;
  }
  auto text = decode_reason(item);
  if (!text || text->empty() || text->size() > max_reason_length) return false;
  note.text = std::move(*text);
  return true;
}

template <record R>
bool read_item(line_items& in, std::vector<R>& list) {
  std::int32_t count = 0;
  if (!read_item(in, count) || count < 0) return false;
  // Each record has its fields' items (a room eight): a count beyond what the
  // line can hold is damage, and is refused before anything is kept for it.
  if (static_cast<std::size_t>(count) >
      in.most_items_left() / std::tuple_size_v<decltype(fields(std::declval<R&>()))>) {
    return false;
  }
  list.clear();
  for (std::int32_t i = 0; i < count; ++i) {
    R r;
    if (!read_item(in, r)) return false;
    list.push_back(std::move(r));
  }
  return true;
}

template <typename Tuple>
bool read_items(line_items& in, Tuple items) {
  return std::apply([&in](auto&... item) { return (read_item(in, item) && ...); }, items);
}

template <record R>
bool read_item(line_items& in, R& r) {
  return read_items(in, fields(r));
}

/// A kind's fixed word after its name, empty for a kind without one.
template <typename E>
constexpr std::string_view form_of() {
  if constexpr (requires { E::form; }) {
    return E::form;
  } else {
    return {};
  }
}

/// Reads the body of the kind named `kind` whose fixed word, if it has one,
/// is the line's next item; unknown_kind when no kind has that name, or a
/// kind of that name has no such word (a later form).
template <std::size_t I = 0>
outcome read_body(std::string_view kind, std::string_view form, line_items in, entry_body& body) {
  if constexpr (I == std::variant_size_v<entry_body>) {
    return outcome::unknown_kind;
  } else {
    using entry_type = std::variant_alternative_t<I, entry_body>;
    constexpr std::string_view own_form = form_of<entry_type>();
    if (kind != entry_type::kind) return read_body<I + 1>(kind, form, in, body);
    if (!own_form.empty() && form != own_form) return read_body<I + 1>(kind, form, in, body);
    std::string_view skipped;
    if (!own_form.empty() && !in.next(skipped)) return outcome::damaged;
    entry_type& e = body.emplace<I>();
    return read_items(in, fields(e)) && in.at_end() ? outcome::done : outcome::damaged;
  }
}

/// True when some kind this code knows is named `kind`.
template <std::size_t... I>
bool known_kind_of(std::string_view kind, std::index_sequence<I...> /*kinds*/) {
  return ((kind == std::variant_alternative_t<I, entry_body>::kind) || ...);
}

bool known_kind(std::string_view kind) {
  return known_kind_of(kind, std::make_index_sequence<std::variant_size_v<entry_body>>());
}

constexpr int hex_digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

std::string format_time(const os::local_time& t) {
  const std::int32_t offset_minutes = t.utc_offset_seconds / 60;
  const char sign = offset_minutes < 0 ? '-' : '+';
  const std::int32_t magnitude = offset_minutes < 0 ? -offset_minutes : offset_minutes;
  std::array<char, 40> text{};
  const int n = std::snprintf(text.data(), text.size(), "%04d-%02d-%02dT%02d:%02d:%02d%c%02d:%02d", t.year,
                              t.month, t.day, t.hour, t.minute, t.second, sign,
                              static_cast<int>(magnitude / 60), static_cast<int>(magnitude % 60));
  return {text.data(), n > 0 ? std::min(static_cast<std::size_t>(n), text.size() - 1) : 0};
}

entry_origin current_origin() {
  // Looked up once a run: neither changes while it lasts, and the lookups read
  // the login records and the device folder.
  static const std::string user = os::login_name();
  static const std::string terminal = os::terminal_name();
  return {format_time(os::now()), user, terminal};
}

journal_entry entry_here(entry_body body) {
  entry_origin origin = current_origin();
  return {std::move(origin.time), std::move(origin.user), std::move(origin.terminal), std::move(body)};
}

std::string journal_name(std::string_view name) {
  if (name.empty()) return "-";
  std::string item;
  for (const char c : name) item.push_back(is_blank(c) ? '_' : c);
  return item;
}

std::string format_entry(const journal_entry& entry) {
  std::string line;
  line += entry.time;
  line.push_back(' ');
  line += journal_name(entry.user);
  line.push_back(' ');
  line += journal_name(entry.terminal);
  line.push_back(' ');
  std::visit(
      [&line](const auto& e) {
        line += e.kind;
        line.push_back(' ');
        if constexpr (!form_of<std::decay_t<decltype(e)>>().empty()) {
          line += form_of<std::decay_t<decltype(e)>>();
          line.push_back(' ');
        }
        append_items(line, fields(e));
      },
      entry.body);
  line.push_back('\n');
  return line;
}

bool is_storable(const entry_body& body) {
  return std::visit(
      [](const auto& e) {
        return std::apply([](const auto&... item) { return (storable_item(item) && ...); }, fields(e));
      },
      body);
}

namespace {

outcome parse_text(std::string_view line, journal_entry& entry) {
  line_items in(line);
  std::string_view kind;
  if (!read_item(in, entry.time) || !read_item(in, entry.user) || !read_item(in, entry.terminal) ||
      !in.next(kind)) {
    return outcome::damaged;
  }
  line_items rest = in;
  std::string_view form;
  const bool has_form = rest.next(form);
  const outcome read = read_body(kind, form, in, entry.body);
  // A known kind cut off before its form's word is damage, not a later kind.
  return read == outcome::unknown_kind && !has_form && known_kind(kind) ? outcome::damaged : read;
}

}  // namespace

outcome parse_entry(std::string_view line, journal_entry& entry) {
  const chained_line split = split_chain(line);
  if (split.hash.empty()) return parse_text(line, entry);
  const outcome read = parse_text(split.text, entry);
  // A line of a journal begun before the chain whose last word only looks
  // like a hash reads whole with it.
  if (read == outcome::damaged && parse_text(line, entry) == outcome::done) return outcome::done;
  return read;
}

std::optional<std::int32_t> receipt_of(const entry_body& body) {
  return std::visit(
      [](const auto& e) -> std::optional<std::int32_t> {
        if constexpr (std::decay_t<decltype(e)>::facts.receipt == receipt_use::none) {
          return std::nullopt;
        } else {
          return std::get<0>(fields(e));
        }
      },
      body);
}

namespace {

bool of_room(const guest_record& g, std::int32_t room) { return g.room == room; }
bool of_room(const std::vector<guest_record>& rooms, std::int32_t room) {
  return std::any_of(rooms.begin(), rooms.end(), [room](const guest_record& g) { return g.room == room; });
}
template <typename T>
bool of_room(const T& /*field*/, std::int32_t /*room*/) {
  return false;
}

}  // namespace

bool names_room(const entry_body& body, std::int32_t room) {
  return std::visit(
      [room](const auto& e) {
        if constexpr (std::decay_t<decltype(e)>::facts.about_rooms) {
          return std::apply([room](const auto&... field) { return (of_room(field, room) || ...); },
                            fields(e));
        } else {
          return false;
        }
      },
      body);
}

std::string kind_name(const entry_body& body) {
  return std::visit(
      [](const auto& e) {
        std::string name(e.kind);
        if constexpr (!form_of<std::decay_t<decltype(e)>>().empty()) {
          name += '_';
          name += form_of<std::decay_t<decltype(e)>>();
        }
        return name;
      },
      body);
}

bool is_opening(const entry_body& body) noexcept {
  return std::visit([](const auto& e) { return is_opening_type<std::decay_t<decltype(e)>>; }, body);
}

std::string encode_reason(std::string_view text) {
  constexpr std::string_view hex = "0123456789ABCDEF";
  std::string item;
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (c == ' ') {
      item.push_back('_');
    } else if (c == '_' || c == '%' || byte < 0x20 || byte == 0x7F || is_blank(c)) {
      item.push_back('%');
      item.push_back(hex[byte >> 4U]);
      item.push_back(hex[byte & 0xFU]);
    } else {
      item.push_back(c);
    }
  }
  return item;
}

std::optional<std::string> decode_reason(std::string_view item) {
  std::string text;
  for (std::size_t at = 0; at < item.size(); ++at) {
    const char c = item[at];
    if (c == '_') {
      text.push_back(' ');
    } else if (c == '%') {
      if (at + 2 >= item.size()) return std::nullopt;
      const int high = hex_digit(item[at + 1]);
      const int low = hex_digit(item[at + 2]);
      if (high < 0 || low < 0) return std::nullopt;
      text.push_back(static_cast<char>(high * 16 + low));
      at += 2;
    } else {
      text.push_back(c);
    }
  }
  return text;
}

}  // namespace data
