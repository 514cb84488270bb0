#pragma once

#include <streambuf>
#include <string>

namespace console {

/// The escape sequence of one key, read byte by byte as terminals send them:
/// CSI (ESC [, parameter and intermediate bytes, a final byte), SS3 (ESC O, the
/// same), the Linux console's function keys (ESC [ [ and a letter) and ESC
/// with one more character (Alt and a key). Key waits and line input both
/// take keys apart here.
class key_sequence {
 public:
  enum class step {
    outside,   // the byte is no part of a sequence
    inside,    // the byte belongs to a sequence that goes on
    complete,  // the byte ends a whole sequence
    broken,    // the byte cannot go on the sequence begun, and is not part of it
  };

  /// Takes in the next byte. After complete or broken the next byte starts
  /// afresh.
  step feed(unsigned char byte);

 private:
  enum class state { idle, escape, csi_start, csi, linux_function };

  static constexpr unsigned char escape_byte = 0x1b;
  // No key sends more; a longer run of parameters is no key.
  static constexpr int longest = 32;

  step go_on(state next) {
    if (++length_ > longest) return end(false);
    state_ = next;
    return step::inside;
  }
  step end(bool whole) {
    state_ = state::idle;
    return whole ? step::complete : step::broken;
  }

  state state_ = state::idle;
  int length_ = 0;
};

/// Line input from a terminal with the keys that are no answers taken out:
/// the escape sequence of an arrow, a function key or an Alt key never reaches
/// a prompt, which goes on waiting for a real answer. Every other byte passes
/// as it came, type-ahead included, and so do the bytes of a sequence that is
/// cut short (a lone Escape, say).
class key_filter_streambuf : public std::streambuf {
 public:
  /// Reads from `source`, which must outlive it.
  explicit key_filter_streambuf(std::streambuf& source);

 protected:
  int_type underflow() override;

 private:
  int_type next();

  std::streambuf& source_;
  std::string pending_;  // what the reads get next
  int_type lookahead_;   // a byte read ahead that starts the next sequence
};

}  // namespace console
