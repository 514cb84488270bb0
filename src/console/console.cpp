#include "console/console.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdlib>

namespace console {

namespace {

// The PC text palette in its own order, which is not the ANSI order.
constexpr std::array<int, 16> palette_sgr{
    30, 34, 32, 36, 31, 35, 33, 37,  // black blue green cyan red magenta brown light grey
    90, 94, 92, 96, 91, 95, 93, 97,  // dark grey and the light colours, yellow, white
};

constexpr std::string_view escape = "\x1b[";

// How much output may wait before the screen's copy takes it in: a bound on
// memory, and large enough that a screen is usually cleared before.
constexpr std::size_t unread_limit = std::size_t{64} * 1024;

// "Window is 50x15, needs 80x25. Press any key."
constexpr std::string_view small_window_found = "Window is ";
constexpr std::string_view small_window_needed = ", needs ";
constexpr std::string_view small_window_key = ". Press any key.";

}  // namespace

int sgr_foreground(int colour) {
  if (colour < 0 || colour >= static_cast<int>(palette_sgr.size())) return -1;
  return palette_sgr[static_cast<std::size_t>(colour)];
}

bool colour_wanted() {
  const char* no_colour = std::getenv("NO_COLOR");
  return no_colour == nullptr || *no_colour == '\0';
}

std::string_view below_screen(int last_row, below_screen_space& space) {
  std::size_t length = 0;
  const auto append = [&space, &length](std::string_view bytes) {
    for (const char c : bytes) space[length++] = c;
  };
  append("\x1b[0m");
  if (last_row > 0) {
    // The row's digits by hand: no library call here.
    std::array<char, 12> digits{};
    std::size_t count = 0;
    for (int rest = last_row; rest > 0 && count < digits.size(); rest /= 10) {
      digits[count++] = static_cast<char>('0' + rest % 10);
    }
    append(escape);
    while (count > 0) space[length++] = digits[--count];
    append(";1H");
  }
  append("\r\n");
  return {space.data(), length};
}

echo_streambuf::int_type echo_streambuf::underflow() {
  if (traits_type::eq_int_type(source_.sgetc(), traits_type::eof())) return traits_type::eof();
  // At least the byte at hand, and all that came with it.
  const auto room = static_cast<std::streamsize>(buffer_.size());
  const std::streamsize ready = std::clamp<std::streamsize>(source_.in_avail(), 1, room);
  const std::streamsize got = source_.sgetn(buffer_.data(), ready);
  if (got <= 0) return traits_type::eof();
  const auto length = static_cast<std::size_t>(got);
  if (echo_) echo_(std::string_view(buffer_.data(), length));
  setg(buffer_.data(), buffer_.data(), buffer_.data() + length);
  return traits_type::to_int_type(buffer_.front());
}

screen_streambuf::~screen_streambuf() { drain(); }

screen_streambuf::int_type screen_streambuf::overflow(int_type ch) {
  if (!drain()) return traits_type::eof();
  if (!traits_type::eq_int_type(ch, traits_type::eof())) {
    *pptr() = traits_type::to_char_type(ch);
    pbump(1);
  }
  return traits_type::not_eof(ch);
}

int screen_streambuf::sync() { return drain() ? 0 : -1; }

// Whether or not the write got through, the buffer is empty after it: what a
// terminal that is gone did not take cannot be shown later either.
bool screen_streambuf::drain() {
  const std::string_view pending(pbase(), static_cast<std::size_t>(pptr() - pbase()));
  setp(buffer_.data(), buffer_.data() + buffer_.size());
  return pending.empty() || write_all(pending);
}

console::console(std::istream& in, std::ostream& out, bool colour, terminal* term)
    : in_(in),
      target_(*out.rdbuf()),
      colour_(colour),
      term_(term),
      copy_(term_ != nullptr ? term_->size() : window_size{}),
      copying_(*this, target_),
      out_(&copying_) {
  // Every read of the clerk's input first shows what was written before it.
  in_.tie(&out_);
  if (term_ == nullptr) return;
  term_->watch_echo([this](std::string_view bytes) { take_in_echo(bytes); });
  term_->on_continue([this] { redraw(); });
}

console::~console() {
  if (term_ == nullptr) return;
  term_->watch_echo({});
  term_->on_continue({});
}

void console::take_in(std::string_view bytes) {
  unread_ += bytes;
  if (unread_.size() >= unread_limit) {
    copy_.write(unread_);
    unread_.clear();
  }
}

void console::take_in_echo(std::string_view bytes) {
  catch_up();
  copy_.echo(bytes);
  shown();
}

void console::catch_up() {
  copying_.forward();
  copy_.write(unread_);
  unread_.clear();
}

// The output reaches the window now: a terminal that ends the program while
// it waits must know how far down the screen goes. Only a keyboard waits
// that long; without one the copy follows when asked.
void console::shown() {
  if (term_ == nullptr || !term_->has_keyboard()) return;
  catch_up();
  term_->set_last_row(copy_.last_row());
}

const screen_copy& console::screen() {
  catch_up();
  return copy_;
}

console::copying_streambuf::copying_streambuf(console& owner, std::streambuf& target)
    : owner_(owner), target_(target) {
  setp(buffer_.data(), buffer_.data() + buffer_.size());
}

void console::copying_streambuf::forward() {
  const std::string_view gathered(pbase(), static_cast<std::size_t>(pptr() - pbase()));
  setp(buffer_.data(), buffer_.data() + buffer_.size());
  if (gathered.empty()) return;
  owner_.take_in(gathered);
  target_.sputn(gathered.data(), static_cast<std::streamsize>(gathered.size()));
}

console::copying_streambuf::int_type console::copying_streambuf::overflow(int_type ch) {
  forward();
  if (traits_type::eq_int_type(ch, traits_type::eof())) return traits_type::not_eof(ch);
  *pptr() = traits_type::to_char_type(ch);
  pbump(1);
  return ch;
}

int console::copying_streambuf::sync() {
  forward();
  owner_.shown();
  return target_.pubsync();
}

void console::clrscr() {
  copying_.forward();
  unread_.clear();
  // The window may have been resized since the last screen.
  copy_.reset(term_ != nullptr ? term_->size() : copy_.size());
  out_ << escape << 'H' << escape << "2J";
}

void console::textcolor(int colour) { colour_code_ = sgr_foreground(colour); }

void console::gotoxy(int column, int row) {
  const window_size window = copy_.size();
  if (column < 1 || row < 1 || column > window.columns || row > window.rows) return;
  out_ << escape << row << ';' << column << 'H';
}

void console::cprintf(std::string_view text) {
  if (!colour_ || colour_code_ < 0) {
    out_ << text;
    return;
  }
  out_ << escape << colour_code_ << 'm' << text << escape << "39m";
}

void console::getch() {
  out_.flush();
  if (term_ != nullptr && term_->has_keyboard()) {
    if (!term_->read_key()) throw end_of_input{};
    return;
  }
  if (in_.get() == std::istream::traits_type::eof()) throw end_of_input{};
}

void console::warn_small_window() {
  if (term_ == nullptr || !term_->has_keyboard()) return;
  const window_size found = term_->size();
  const window_size needed;
  if (found.columns >= needed.columns && found.rows >= needed.rows) return;
  out_ << small_window_found << found.columns << 'x' << found.rows << small_window_needed << needed.columns
       << 'x' << needed.rows << small_window_key;
  getch();
}

void console::show_notice(std::string_view line) {
  catch_up();
  if (!before_notice_) before_notice_ = copy_;
  draw_notice(line);
}

void console::post_notice(std::string_view line) {
  catch_up();
  draw_notice(line);
}

void console::draw_notice(std::string_view line) {
  const auto [column, row] = copy_.cursor();
  const window_size window = copy_.size();
  const int notice_row = row == window.rows ? 1 : window.rows;
  const auto room = static_cast<std::size_t>(window.columns);
  // Erase the row first: the line stands alone on it. One column is left
  // free, so the line never leaves the terminal with a wrap due.
  out_ << escape << notice_row << ";1H" << escape << 'K' << line.substr(0, room - 1);
  out_ << escape << row << ';' << column << 'H';
  out_.flush();
}

void console::clear_notice() {
  if (!before_notice_) return;
  copying_.forward();
  unread_.clear();  // the notice itself, and only it
  copy_ = *before_notice_;
  before_notice_.reset();
  const std::string drawing = copy_.redraw();
  target_.sputn(drawing.data(), static_cast<std::streamsize>(drawing.size()));
}

void console::redraw() {
  catch_up();
  const std::string drawing = copy_.redraw();
  target_.sputn(drawing.data(), static_cast<std::streamsize>(drawing.size()));
  target_.pubsync();
}

void console::leave() {
  catch_up();
  const int row = copy_.last_row();
  if (row > 0) out_ << escape << row << ";1H";
  out_ << '\n';
  out_.flush();
}

char console::toupper(char letter) {
  return static_cast<char>(std::toupper(static_cast<unsigned char>(letter)));
}

}  // namespace console
