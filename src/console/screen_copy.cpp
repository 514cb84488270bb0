#include "console/screen_copy.h"

#include <algorithm>
#include <charconv>
#include <cstddef>

#include "console/utf8.h"

namespace console {

namespace {

constexpr char escape_byte = '\x1b';
constexpr int tab_stop = 8;
constexpr int normal_colour = -1;
constexpr char caret = '^';
// A control character echoed as ^ and a letter: the letter is the
// character with this bit flipped (0x01 ^A, 0x1B ^[, 0x7F ^?).
constexpr unsigned char control_letter_bit = 0x40;

// The numbers of a control sequence's parameters; an empty one is 0.
std::vector<int> numbers(std::string_view parameters) {
  std::vector<int> values;
  for (;;) {
    const std::size_t end = std::min(parameters.find(';'), parameters.size());
    int value = 0;
    std::from_chars(parameters.data(), parameters.data() + end, value);
    values.push_back(value);
    if (end == parameters.size()) return values;
    parameters.remove_prefix(end + 1);
  }
}

int parameter(const std::vector<int>& values, std::size_t at, int fallback) {
  return at < values.size() && values[at] != 0 ? values[at] : fallback;
}

// The colour an SGR parameter sets, or `current` for one that sets no
// foreground colour of the 16 the console writes.
int sgr_colour(int value, int current) {
  if (value == 0 || value == 39) return normal_colour;
  if ((value >= 30 && value <= 37) || (value >= 90 && value <= 97)) return value;
  return current;
}

void append_position(std::string& out, int column, int row) {
  out += "\x1b[";
  out += std::to_string(row);
  out += ';';
  out += std::to_string(column);
  out += 'H';
}

void append_colour(std::string& out, int colour) {
  out += "\x1b[";
  out += std::to_string(colour == normal_colour ? 39 : colour);
  out += 'm';
}

}  // namespace

screen_copy::screen_copy(window_size size) { reset(size); }

void screen_copy::reset(window_size size) {
  const window_size wanted{std::max(size.columns, 1), std::max(size.rows, 1)};
  if (wanted.columns != size_.columns || wanted.rows != size_.rows || cells_.empty()) {
    size_ = wanted;
    cells_.assign(static_cast<std::size_t>(size_.columns) * static_cast<std::size_t>(size_.rows), cell{});
    written_.assign(static_cast<std::size_t>(size_.rows), 0);
  } else {
    erase_rows(0, size_.rows);
  }
  top_ = 0;
  column_ = 0;
  row_ = 0;
  wrap_due_ = false;
  colour_ = normal_colour;
}

std::size_t screen_copy::row_start(int row) const {
  const auto stored = static_cast<std::size_t>((top_ + row) % size_.rows);
  return stored * static_cast<std::size_t>(size_.columns);
}

const cell& screen_copy::at(int column, int row) const {
  return cells_[row_start(row - 1) + static_cast<std::size_t>(column - 1)];
}

int screen_copy::last_row() const {
  for (int row = size_.rows; row >= 1; --row) {
    if (written_[static_cast<std::size_t>((top_ + row - 1) % size_.rows)] > 0) return row;
  }
  return 0;
}

void screen_copy::write(std::string_view bytes) {
  // Up to the end of the last escape sequence every byte is taken in; past
  // it only text and line feeds follow, of which most may scroll away.
  std::size_t plain = 0;
  for (std::size_t at = bytes.find(escape_byte); at != std::string_view::npos;
       at = bytes.find(escape_byte, at + 1)) {
    plain = at + 1;  // found forwards, as memchr finds it, fast over long text
  }
  for (const char byte : bytes.substr(0, plain)) feed(byte);
  for (; plain < bytes.size() && state_ != state::text; ++plain) feed(bytes[plain]);
  bytes.remove_prefix(plain);
  if (state_ == state::text) bytes = past_scrolling(bytes);
  for (const char byte : bytes) feed(byte);
}

// Text without escapes moves the cursor up never, and off its row only down.
// After `rows` line feeds, then, the cursor stands on a fresh bottom row
// whatever stood where; and when `rows` - 1 more follow, every row above it
// scrolls away before the end. The bytes up to there need not be taken in:
// the window is as they would leave it once cleared, with the cursor at the
// start of its bottom row. The colour stays, as no escape changes it.
std::string_view screen_copy::past_scrolling(std::string_view text) {
  const auto rows = static_cast<std::size_t>(size_.rows);
  // The last line feed with `rows` - 1 after it,
  std::size_t cut = text.size();
  for (std::size_t after = 0; after < rows; ++after) {
    cut = cut == 0 ? std::string_view::npos : text.rfind('\n', cut - 1);
    if (cut == std::string_view::npos) return text;
  }
  // which must be the `rows`-th from the start or come after it.
  std::size_t line_feed_at = 0;
  for (std::size_t before = 0; before < rows; ++before, ++line_feed_at) {
    line_feed_at = text.find('\n', line_feed_at);
    if (line_feed_at > cut) return text;
  }
  erase_rows(0, size_.rows);
  row_ = size_.rows - 1;
  column_ = 0;
  wrap_due_ = false;
  pending_.clear();
  pending_length_ = 0;
  return text.substr(cut + 1);
}

void screen_copy::echo(std::string_view bytes) {
  for (const char byte : bytes) {
    const auto code = static_cast<unsigned char>(byte);
    const bool echoed_as_is = byte == '\n' || byte == '\t' || (code >= 0x20 && code != 0x7F);
    if (echoed_as_is) {
      feed(byte);
    } else {
      feed(caret);
      feed(static_cast<char>(code ^ control_letter_bit));
    }
  }
}

void screen_copy::feed(char byte) {
  const auto code = static_cast<unsigned char>(byte);
  switch (state_) {
    case state::escape:
      // Only a control sequence moves or paints; any other escape is passed over.
      state_ = byte == '[' ? state::csi : state::text;
      parameters_.clear();
      return;
    case state::csi:
      if (code >= 0x20 && code <= 0x3F) {
        parameters_ += byte;
      } else if (code >= 0x40 && code <= 0x7E) {
        state_ = state::text;
        run_csi(byte);
      } else {
        control(byte);  // a terminal acts on a control character even here
      }
      return;
    case state::text:
      break;
  }
  if (pending_length_ > 0) {
    if (is_utf8_continuation(code)) {
      pending_ += byte;
      if (pending_.size() == pending_length_) {
        pending_length_ = 0;
        put(pending_);
        pending_.clear();
      }
      return;
    }
    pending_length_ = 0;
    put(pending_);  // cut short: it stands as it came
    pending_.clear();
  }
  if (code < 0x20 || code == 0x7F) {
    control(byte);
    return;
  }
  const std::size_t length = utf8_lead_length(code);
  if (length == 0) {
    put(std::string_view(&byte, 1));
    return;
  }
  pending_.assign(1, byte);
  pending_length_ = length;
}

void screen_copy::control(char byte) {
  switch (byte) {
    case escape_byte:
      state_ = state::escape;
      return;
    case '\n':
      column_ = 0;
      wrap_due_ = false;
      line_feed();
      return;
    case '\r':
      column_ = 0;
      wrap_due_ = false;
      return;
    case '\t':
      column_ = std::min((column_ / tab_stop + 1) * tab_stop, size_.columns - 1);
      wrap_due_ = false;
      return;
    case '\b':
      column_ = std::max(column_ - 1, 0);
      wrap_due_ = false;
      return;
    default:
      return;  // shows nothing
  }
}

void screen_copy::put(std::string_view glyph) {
  if (wrap_due_) {
    column_ = 0;
    wrap_due_ = false;
    line_feed();
  }
  cell& target = cell_at(column_, row_);
  if (!target.written()) ++written_[static_cast<std::size_t>((top_ + row_) % size_.rows)];
  target.length = static_cast<std::uint8_t>(std::min(glyph.size(), target.bytes.size()));
  std::copy_n(glyph.begin(), target.length, target.bytes.begin());
  target.colour = static_cast<std::int16_t>(colour_);
  if (column_ == size_.columns - 1) {
    wrap_due_ = true;
  } else {
    ++column_;
  }
}

void screen_copy::line_feed() {
  if (row_ < size_.rows - 1) {
    ++row_;
    return;
  }
  // The top row leaves the window and comes back, cleared, as its last.
  erase(0, 0, size_.columns);
  top_ = (top_ + 1) % size_.rows;
}

void screen_copy::erase(int row, int from, int to) {
  int& count = written_[static_cast<std::size_t>((top_ + row) % size_.rows)];
  if (count == 0) return;
  const auto first = cells_.begin() + static_cast<std::ptrdiff_t>(row_start(row)) + from;
  for (auto it = first; it != first + (to - from); ++it) {
    if (!it->written()) continue;
    *it = cell{};
    --count;
  }
}

void screen_copy::erase_rows(int from, int to) {
  for (int row = from; row < to; ++row) erase(row, 0, size_.columns);
}

void screen_copy::run_csi(char final_byte) {
  if (!parameters_.empty() && (parameters_.front() < '0' || parameters_.front() > ';')) {
    return;  // a private or unknown form: no screen content
  }
  const std::vector<int> values = numbers(parameters_);
  switch (final_byte) {
    case 'H':
    case 'f':
      row_ = std::clamp(parameter(values, 0, 1), 1, size_.rows) - 1;
      column_ = std::clamp(parameter(values, 1, 1), 1, size_.columns) - 1;
      wrap_due_ = false;
      return;
    case 'J': {
      const int kind = parameter(values, 0, 0);
      if (kind == 0) {
        erase(row_, column_, size_.columns);
        erase_rows(row_ + 1, size_.rows);
      } else if (kind == 1) {
        erase_rows(0, row_);
        erase(row_, 0, column_ + 1);
      } else if (kind == 2 || kind == 3) {
        erase_rows(0, size_.rows);
      }
      return;
    }
    case 'K': {
      const int kind = parameter(values, 0, 0);
      if (kind == 0) erase(row_, column_, size_.columns);
      if (kind == 1) erase(row_, 0, column_ + 1);
      if (kind == 2) erase(row_, 0, size_.columns);
      return;
    }
    case 'm':
      for (const int value : values) colour_ = sgr_colour(value, colour_);
      return;
    default:
      return;
  }
}

std::string screen_copy::redraw() const {
  std::string out = "\x1b[0m\x1b[H\x1b[2J";
  int colour = normal_colour;
  const auto paint = [&out, &colour](const cell& c) {
    if (c.colour != colour) append_colour(out, colour = c.colour);
    out += c.glyph();
  };
  for (int row = 1; row <= size_.rows; ++row) {
    bool in_run = false;  // the terminal's cursor is right after the last cell painted
    for (int column = 1; column <= size_.columns; ++column) {
      const cell& c = at(column, row);
      if (!c.written()) {
        in_run = false;
        continue;
      }
      if (!in_run) append_position(out, column, row);
      paint(c);
      in_run = true;
    }
  }
  const auto [column, row] = cursor();
  append_position(out, column, row);
  // Painting the last cell again leaves the terminal's wrap due there too.
  if (wrap_due_ && at(column, row).written()) paint(at(column, row));
  if (colour != normal_colour) append_colour(out, normal_colour);
  return out;
}

}  // namespace console
