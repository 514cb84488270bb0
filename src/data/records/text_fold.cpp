#include "data/records/text_fold.h"

#include <array>
#include <cstddef>
#include <cstdint>

namespace data {

namespace {

/// A run of capital letters whose small letters follow at a fixed distance:
/// every code point of first..last (step 1), or every other one (step 2, the
/// capital at the even or odd place that `first` has).
struct fold_run {
  char32_t first;
  char32_t last;
  int step;
  std::int32_t distance;
};

// Tried in order; a code point in none folds to itself.
constexpr std::array<fold_run, 33> runs{{
    {U'A', U'Z', 1, 32},
    {0x00B5, 0x00B5, 1, 0x03BC - 0x00B5},  // micro sign: Greek mu
    {0x00C0, 0x00D6, 1, 32},
    {0x00D8, 0x00DE, 1, 32},
    {0x0100, 0x012E, 2, 1},
    {0x0132, 0x0136, 2, 1},
    {0x0139, 0x0147, 2, 1},
    {0x014A, 0x0176, 2, 1},
    {0x0178, 0x0178, 1, 0x00FF - 0x0178},
    {0x0179, 0x017D, 2, 1},
    {0x017F, 0x017F, 1, 's' - 0x017F},  // long s
    {0x0370, 0x0372, 2, 1},
    {0x0376, 0x0376, 1, 1},
    {0x037F, 0x037F, 1, 0x03F3 - 0x037F},
    {0x0386, 0x0386, 1, 0x03AC - 0x0386},
    {0x0388, 0x038A, 1, 37},
    {0x038C, 0x038C, 1, 64},
    {0x038E, 0x038F, 1, 63},
    {0x0391, 0x03A1, 1, 32},
    {0x03A3, 0x03AB, 1, 32},
    {0x03C2, 0x03C2, 1, 1},  // final sigma: sigma
    {0x03CF, 0x03CF, 1, 0x03D7 - 0x03CF},
    {0x03D8, 0x03EE, 2, 1},
    {0x03F7, 0x03F7, 1, 1},
    {0x03FA, 0x03FA, 1, 1},
    {0x03FD, 0x03FF, 1, 0x037B - 0x03FD},
    {0x0400, 0x040F, 1, 80},
    {0x0410, 0x042F, 1, 32},
    {0x0460, 0x0480, 2, 1},
    {0x048A, 0x04BE, 2, 1},
    {0x04C0, 0x04C0, 1, 15},
    {0x04C1, 0x04CD, 2, 1},
    {0x04D0, 0x04FE, 2, 1},
}};

/// Greek letter variants that fold to a letter of their own.
struct fold_pair {
  char32_t from;
  char32_t to;
};
constexpr std::array<fold_pair, 9> pairs{{
    {0x03D0, 0x03B2},
    {0x03D1, 0x03B8},
    {0x03D5, 0x03C6},
    {0x03D6, 0x03C0},
    {0x03F0, 0x03BA},
    {0x03F1, 0x03C1},
    {0x03F4, 0x03B8},
    {0x03F5, 0x03B5},
    {0x03F9, 0x03F2},
}};

char32_t fold(char32_t c) {
  for (const fold_run& r : runs) {
    if (c < r.first || c > r.last) continue;
    if (r.step == 2 && (c - r.first) % 2 != 0) return c;
    return static_cast<char32_t>(static_cast<std::int32_t>(c) + r.distance);
  }
  for (const fold_pair& p : pairs) {
    if (c == p.from) return p.to;
  }
  return c;
}

constexpr unsigned char two_byte_lead_first = 0xC2;
constexpr unsigned char two_byte_lead_last = 0xDF;
constexpr unsigned char continuation_mask = 0xC0;
constexpr unsigned char continuation_mark = 0x80;
constexpr char32_t one_byte_last = 0x7F;

void append_utf8(std::string& out, char32_t c) {
  if (c <= one_byte_last) {
    out.push_back(static_cast<char>(c));
    return;
  }
  // Every folded letter of these ranges is below U+0800: two bytes.
  out.push_back(static_cast<char>(0xC0 | (c >> 6)));
  out.push_back(static_cast<char>(continuation_mark | (c & 0x3F)));
}

}  // namespace

std::string folded(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t at = 0; at < text.size(); ++at) {
    const auto lead = static_cast<unsigned char>(text[at]);
    if (lead <= one_byte_last) {
      append_utf8(out, fold(lead));
      continue;
    }
    // Only two-byte characters hold letters of these ranges; every other byte,
    // a longer character's or one that is not UTF-8, is kept as it is.
    if (lead >= two_byte_lead_first && lead <= two_byte_lead_last && at + 1 < text.size() &&
        (static_cast<unsigned char>(text[at + 1]) & continuation_mask) == continuation_mark) {
      const auto next = static_cast<unsigned char>(text[at + 1]);
      append_utf8(out, fold(static_cast<char32_t>(((lead & 0x1F) << 6) | (next & 0x3F))));
      ++at;
      continue;
    }
    out.push_back(text[at]);
  }
  return out;
}

bool contains_folded(std::string_view text, std::string_view wanted) {
  return folded(text).find(wanted) != std::string::npos;
}

}  // namespace data
