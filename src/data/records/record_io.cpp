#include "data/records/record_io.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <exception>
#include <string>

namespace data {

namespace {

bool holds_blank(std::string_view text) { return std::any_of(text.begin(), text.end(), is_blank); }

}  // namespace

void append_field(std::string& line, std::int32_t v) {
  std::array<char, 16> text{};
  const auto result = std::to_chars(text.data(), text.data() + text.size(), v);
  line.append(text.data(), result.ptr);
}

void append_field(std::string& line, double v) { append_real(line, v); }

void append_field(std::string& line, char v) { line.push_back(v); }

void append_field(std::string& line, const std::string& v) { line += v; }

bool storable_field(std::int32_t) { return true; }

bool storable_field(double v) { return std::isfinite(v); }

bool storable_field(char v) { return !is_blank(v); }

bool storable_field(const std::string& v) {
  return !v.empty() && v.size() <= max_item_length && !holds_blank(v);
}

bool line_reader::fill() {
  consumed_ += static_cast<std::streamoff>(end_);
  pos_ = end_ = 0;
  if (failed_) return false;
  // A file stream's buffer throws on a read error (EIO, or a directory
  // opened as a file); the file code has no exceptions, so it becomes the
  // end of the lines, marked as a failure.
  try {
    const std::streamsize got = source_.sgetn(buffer_.data(), static_cast<std::streamsize>(buffer_.size()));
    end_ = static_cast<std::size_t>(std::max<std::streamsize>(got, 0));
  } catch (const std::exception&) {
    failed_ = true;
  }
  return end_ > 0;
}

bool line_reader::gather(std::string_view& line) {
  // Past max_line_length the line is too long whatever follows: one byte more
  // is kept to say so, the rest is skipped.
  constexpr std::size_t kept = max_line_length + 1;
  const auto append = [this](std::size_t count) {
    if (line_.size() < kept) line_.append(buffer_.data() + pos_, std::min(count, kept - line_.size()));
  };
  line_.clear();
  bool any = pos_ < end_;
  append(end_ - pos_);
  pos_ = end_;
  while (fill()) {
    any = true;
    const void* const found = std::memchr(buffer_.data(), '\n', end_);
    const std::size_t length =
        found != nullptr ? static_cast<std::size_t>(static_cast<const char*>(found) - buffer_.data()) : end_;
    append(length);
    if (found != nullptr) {
      pos_ = length + 1;
      ++number_;
      line = line_;
      return true;
    }
    pos_ = end_;
  }
  // A line cut short by a read error is not the line that is in the file.
  if (failed_ || !any) return false;
  ++number_;
  line = line_;
  return true;
}

std::string describe(const line_check& check) {
  switch (check.fault) {
    case line_fault::none:
      return "whole";
    case line_fault::missing_field:
      return "a field is missing";
    case line_fault::extra_field:
      return "one field too many";
    case line_fault::bad_field:
      return "field " + std::to_string(check.field) + " does not read";
    case line_fault::too_long:
      return "the line is too long";
  }
  return "unknown fault";
}

}  // namespace data
