/*
 * Recognises the escape sequences that keys send, byte by byte, and strips them from a stream.
 * Each refill feeds source bytes to a fresh recogniser: ordinary bytes pass through, and bytes
 * inside a sequence are held until it completes and is dropped. Held bytes become input after all
 * when the sequence breaks or the source ends.
 */
#include "console/key_sequence.h"

#include <utility>

namespace console {

key_sequence::step key_sequence::feed(unsigned char byte) {
  const auto between = [byte](int low, int high) { return byte >= low && byte <= high; };
  switch (state_) {
    case state::idle:
      if (byte != escape_byte) return step::outside;
      length_ = 0;
      return go_on(state::escape);
    case state::escape:
      if (byte == '[') return go_on(state::csi_start);
      if (byte == 'O') return go_on(state::csi);
      return end(between(0x20, 0x7e));
    case state::csi_start:
      // Without this state the second '[' (0x5b) would count as a final byte: ESC [ [ A would end
      // there and leave A as input.
      if (byte == '[') return go_on(state::linux_function);
      [[fallthrough]];
    case state::csi:
      if (between(0x20, 0x3f)) return go_on(state::csi);
      return end(between(0x40, 0x7e));
    case state::linux_function:
      return end(between(0x40, 0x7e));
  }
  return end(false);
}

key_filter_streambuf::key_filter_streambuf(std::streambuf& source)
    : source_(source), lookahead_(traits_type::eof()) {}

key_filter_streambuf::int_type key_filter_streambuf::next() {
  // End of file doubles as the mark for no byte held back.
  if (traits_type::eq_int_type(lookahead_, traits_type::eof())) return source_.sbumpc();
  return std::exchange(lookahead_, traits_type::eof());
}

key_filter_streambuf::int_type key_filter_streambuf::underflow() {
  pending_.clear();
  std::string held;  // the bytes of a sequence being read
  key_sequence sequence;
  // A dropped key leaves nothing pending, so reading goes on; returning then would look like the
  // end of input.
  while (pending_.empty()) {
    const int_type got = next();
    if (traits_type::eq_int_type(got, traits_type::eof())) {
      pending_ = held;  // cut short by the end: no key, so input
      break;
    }
    const char byte = traits_type::to_char_type(got);
    switch (sequence.feed(static_cast<unsigned char>(byte))) {
      case key_sequence::step::outside:
        pending_ = byte;
        break;
      case key_sequence::step::inside:
        held += byte;
        break;
      case key_sequence::step::complete:
        held.clear();  // a key that is no answer
        break;
      case key_sequence::step::broken:
        pending_ = held;   // no key after all, so input
        lookahead_ = got;  // may itself begin a sequence
        break;
    }
  }
  if (pending_.empty()) return traits_type::eof();
  // The get area points into pending_, which must stay unchanged until the next refill.
  setg(pending_.data(), pending_.data(), pending_.data() + pending_.size());
  return traits_type::to_int_type(pending_.front());
}

}  // namespace console
