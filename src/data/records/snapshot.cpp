#include "data/records/snapshot.h"

#include <algorithm>
#include <ios>
#include <limits>
#include <string>

namespace data {

snapshot::snapshot(std::string_view name, fs::file_changes changes)
    : name_(name),
      file_(name_, changes),
      opened_(file_.is_open()),
      missing_(!opened_ && !fs::may_exist(name_)),
      left_(opened_ ? file_.size() : 0) {
  regular_ = opened_ && left_ >= 0;
  if (left_ < 0) left_ = std::numeric_limits<std::int64_t>::max();
  size_ = left_;
}

bool snapshot::rewind() {
  setg(buffer_.data(), buffer_.data(), buffer_.data());
  if (!file_.is_open() || !file_.rewind()) {
    left_ = 0;
    return false;
  }
  left_ = size_;
  return true;
}

void snapshot::close() noexcept {
  file_.close();
  left_ = 0;
  setg(buffer_.data(), buffer_.data(), buffer_.data());
}

std::streamsize snapshot::read_left(char* to, std::streamsize count) {
  const auto wanted = static_cast<std::size_t>(std::min<std::int64_t>(count, left_));
  if (wanted == 0) return 0;
  const std::int64_t got = file_.read(to, wanted);
  if (got < 0) throw std::ios_base::failure("the data file could not be read");
  // A file cut shorter by hand ends early; nothing past the noted size is read.
  left_ = got == 0 ? 0 : left_ - got;
  return static_cast<std::streamsize>(got);
}

snapshot::int_type snapshot::underflow() {
  if (gptr() < egptr()) return traits_type::to_int_type(*gptr());
  const std::streamsize got = read_left(buffer_.data(), static_cast<std::streamsize>(buffer_.size()));
  setg(buffer_.data(), buffer_.data(), buffer_.data() + got);
  return got > 0 ? traits_type::to_int_type(*gptr()) : traits_type::eof();
}

// The reader asks for large blocks: what the buffer holds is handed over
// first, the rest is read straight into the reader's block.
std::streamsize snapshot::xsgetn(char_type* to, std::streamsize count) {
  const std::streamsize buffered = std::min<std::streamsize>(count, egptr() - gptr());
  std::copy_n(gptr(), buffered, to);
  gbump(static_cast<int>(buffered));
  std::streamsize done = buffered;
  while (done < count) {
    const std::streamsize got = read_left(to + done, count - done);
    if (got == 0) break;
    done += got;
  }
  return done;
}

}  // namespace data
