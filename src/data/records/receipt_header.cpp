/*
 * Reads a text file's first lines within fixed limits, keeping an absent file apart from an
 * unreadable one.
 */
#include "data/records/receipt_header.h"

#include <fstream>
#include <ios>

#include "data/records/file_procedures.h"

namespace data {

std::optional<std::vector<std::string>> read_receipt_header(std::string_view name) {
  std::vector<std::string> lines;
  std::ifstream in(std::string(name), std::ios::in | std::ios::binary);
  if (!in.is_open()) {
    if (detail::may_exist(name)) return std::nullopt;
    return lines;
  }
  std::string line;
  while (lines.size() < max_header_lines && std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.size() > max_header_line_length) line.resize(max_header_line_length);
    lines.push_back(line);
  }
  // Reaching the end of the file never sets badbit; after a read error the lines already gathered
  // are dropped, not returned as a shorter header.
  if (in.bad()) return std::nullopt;
  return lines;
}

}  // namespace data
