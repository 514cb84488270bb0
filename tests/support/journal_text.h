#pragma once

// journal.txt as it reads without its chain, for the tests that compare its
// lines or count them: every test says the same thing about the hash items
// and the `chain` lines the program adds, so that a test of the books checks
// the books. Written here apart from the program's own reading of the chain,
// so that a fault there is not made again here.

#include <algorithm>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace support {

/// `line` (without its line feed) without its hash item: the blank and '#'
/// and 64 lower-case hex digits that end it, when it has them.
[[nodiscard]] inline std::string_view without_hash(std::string_view line) {
  constexpr std::size_t item = 2 + 64;
  if (line.size() < item || line.substr(line.size() - item, 2) != " #") return line;
  const std::string_view digits = line.substr(line.size() - 64);
  const bool hex = std::all_of(digits.begin(), digits.end(),
                               [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
  return hex ? line.substr(0, line.size() - item) : line;
}

/// True when `line` is a `chain` line: its fourth item is the word chain.
[[nodiscard]] inline bool is_chain_line(std::string_view line) {
  std::size_t at = 0;
  for (int item = 0; item < 3; ++item) {
    at = line.find(' ', at);
    if (at == std::string_view::npos) return false;
    ++at;
  }
  return line.substr(at).starts_with("chain ");
}

/// The journal's text with each line's hash item taken off and each `chain`
/// line left out: what it held before the chain, line for line.
[[nodiscard]] inline std::string without_chain(std::string_view journal) {
  std::string text;
  while (!journal.empty()) {
    const std::size_t feed = journal.find('\n');
    const bool ended = feed != std::string_view::npos;
    const std::string_view line = journal.substr(0, ended ? feed : journal.size());
    journal.remove_prefix(ended ? feed + 1 : journal.size());
    if (is_chain_line(line)) continue;
    text += without_hash(line);
    if (ended) text += '\n';
  }
  return text;
}

/// The journal's lines from byte `before` on, each without its time, user
/// and terminal: what a change wrote, as a test compares it.
[[nodiscard]] inline std::vector<std::string> lines_after(std::string_view journal, std::size_t before) {
  std::vector<std::string> lines;
  for (std::size_t from = before; from < journal.size();) {
    const std::size_t end = journal.find('\n', from);
    const std::string_view line = journal.substr(from, end == std::string_view::npos ? end : end - from);
    std::size_t items = 0;
    for (int blanks = 0; blanks < 3 && items != std::string_view::npos; ++blanks) {
      items = line.find(' ', items + 1);
    }
    lines.emplace_back(items == std::string_view::npos ? line : line.substr(items + 1));
    if (end == std::string_view::npos) break;
    from = end + 1;
  }
  return lines;
}

}  // namespace support
