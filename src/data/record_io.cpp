#include "data/record_io.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <exception>
#include <system_error>

namespace data {

namespace {

template <typename T>
bool whole_number(std::string_view item, T& out, auto... format) {
  const char* const end = item.data() + item.size();
  const auto [stop, error] = std::from_chars(item.data(), end, out, format...);
  return error == std::errc{} && stop == end;
}

bool holds_blank(std::string_view text) {
  return std::any_of(text.begin(), text.end(), is_blank);
}

}  // namespace

std::string format_real(double v) {
  // General format with precision 6 is defined as printf's %g.
  std::array<char, 32> text{};
  const auto result = std::to_chars(text.data(), text.data() + text.size(), v,
                                    std::chars_format::general, 6);
  return {text.data(), result.ptr};
}

bool parse_field(std::string_view item, std::int32_t& out) {
  return !item.empty() && whole_number(item, out);
}

bool parse_field(std::string_view item, double& out) {
  // from_chars also takes "inf" and "nan"; a stored real is always finite.
  return !item.empty() && whole_number(item, out, std::chars_format::general) &&
         std::isfinite(out);
}

bool parse_field(std::string_view item, char& out) {
  if (item.size() != 1) return false;
  out = item.front();
  return true;
}

bool parse_field(std::string_view item, std::string& out) {
  out.assign(item);
  return !item.empty();
}

void append_field(std::string& line, std::int32_t v) {
  std::array<char, 16> text{};
  const auto result = std::to_chars(text.data(), text.data() + text.size(), v);
  line.append(text.data(), result.ptr);
}

void append_field(std::string& line, double v) { line += format_real(v); }

void append_field(std::string& line, char v) { line.push_back(v); }

void append_field(std::string& line, const std::string& v) { line += v; }

bool storable_field(std::int32_t) { return true; }

bool storable_field(double v) { return std::isfinite(v); }

bool storable_field(char v) { return !is_blank(v); }

bool storable_field(const std::string& v) {
  return !v.empty() && v.size() <= max_item_length && !holds_blank(v);
}

bool item_reader::fill() {
  consumed_ += static_cast<std::streamoff>(end_);
  pos_ = end_ = 0;
  if (failed_) return false;
  // A file stream's buffer throws on a read error (EIO, or a directory
  // opened as a file); the file code has no exceptions, so it becomes the
  // end of the items, marked as a failure.
  try {
    const std::streamsize got =
        source_.sgetn(buffer_.data(), static_cast<std::streamsize>(buffer_.size()));
    end_ = static_cast<std::size_t>(std::max<std::streamsize>(got, 0));
  } catch (const std::exception&) {
    failed_ = true;
  }
  return end_ > 0;
}

bool item_reader::skip_blanks() {
  for (;;) {
    while (pos_ < end_ && is_blank(buffer_[pos_])) ++pos_;
    if (pos_ < end_) return true;
    if (!fill()) return false;
  }
}

bool item_reader::next(std::string_view& item) {
  if (!skip_blanks()) return false;
  item_.clear();
  for (;;) {
    const std::size_t start = pos_;
    while (pos_ < end_ && !is_blank(buffer_[pos_])) ++pos_;
    item_.append(buffer_.data() + start, pos_ - start);
    if (item_.size() > max_item_length) return false;
    if (pos_ < end_ || !fill()) break;
  }
  // An item cut short by a read error is not the item that is in the file.
  if (failed_) return false;
  item = item_;
  return true;
}

}  // namespace data
