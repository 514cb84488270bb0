#pragma once

// The files of a test, a benchmark or a fuzz run, read and written byte for
// byte: no text mode, so a line feed stays a line feed on every platform.

#include <cstddef>
#include <filesystem>
#include <fstream>
#include <ios>
#include <iterator>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace support {

/// The bytes of the file at `path`, or nothing when it cannot be opened.
[[nodiscard]] inline std::optional<std::string> read_file_if_there(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary | std::ios::ate);
  if (!in) return std::nullopt;
  // A regular file is read in one call of its size, which a large output
  // (a table of a million rows) needs; a file of no size told (one of /proc)
  // is read to its end.
  const std::streamoff size = in.tellg();
  if (size <= 0) {
    in.seekg(0);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  std::string bytes(static_cast<std::size_t>(size), '\0');
  in.seekg(0);
  in.read(bytes.data(), size);
  bytes.resize(static_cast<std::size_t>(in.gcount()));
  return bytes;
}

/// The bytes of the file at `path`; empty when it cannot be opened.
[[nodiscard]] inline std::string read_file(const std::filesystem::path& path) {
  return read_file_if_there(path).value_or(std::string());
}

/// Writes `content` as the whole of the file at `path`. Throws when it cannot
/// be written, so a test never goes on over a file it did not set up.
inline void write_file(const std::filesystem::path& path, std::string_view content) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(content.data(), static_cast<std::streamsize>(content.size()));
  out.close();
  if (!out) throw std::runtime_error("cannot write " + path.string());
}

}  // namespace support
