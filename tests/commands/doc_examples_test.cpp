// Every command example of README.md and docs/hotel.1, taken from the files
// as a reader sees them and typed into a shell as written, each in a folder
// of its own holding the rooms, receipts, charges and jobs the examples name:
// none may end as a bad command line (status 2).
//
// The README's examples are the lines of its indented blocks that start with
// `hotel` and its code spans that do, other than a synopsis (`hotel refund
// N`, `hotel report day [DATE]`); the manual's are its bold lines that start with `hotel` (as the
// page shows them: quotes group words and are dropped, \(dq is a quote),
// outside SYNOPSIS and other than a name followed by a placeholder (.I DIR).
// What follows a `|` is left off, and a path from the root is taken inside
// the test's folder, so that no example reaches outside it.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "command_run.h"
#include "files.h"
#include "scoped_temp_dir.h"

namespace {

namespace fs = std::filesystem;

/// The checkout's folder: the kept outputs are in tests/commands/golden.
fs::path source_dir() { return fs::path(HOTEL_GOLDEN_DIR).parent_path().parent_path().parent_path(); }

std::vector<std::string> lines_of(const fs::path& file) {
  std::ifstream in(file);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

struct example {
  std::string where;  ///< file and line
  std::string command;
};

/// True when `text` runs the program: the word hotel alone or with arguments.
bool runs_hotel(std::string_view text) { return text == "hotel" || text.starts_with("hotel "); }

/// True when a word of `command` stands for what the reader gives (N, DATE,
/// [--to DATE], ROOM...): a synopsis, not an example.
bool has_placeholder(std::string_view command) {
  std::istringstream words{std::string(command)};
  for (std::string word; words >> word;) {
    if (word.starts_with('[') || word.ends_with("...")) return true;
    const bool capitals = std::all_of(word.begin(), word.end(), [](char c) { return c >= 'A' && c <= 'Z'; });
    if (capitals && word != "S" && word != "C" && word != "M") return true;
  }
  return false;
}

std::vector<example> readme_examples() {
  std::vector<example> found;
  const std::vector<std::string> lines = lines_of(source_dir() / "README.md");
  constexpr std::string_view block = "    ";
  for (std::size_t at = 0; at < lines.size(); ++at) {
    const std::string& line = lines[at];
    const std::string where = "README.md line " + std::to_string(at + 1);
    if (line.starts_with(block) && runs_hotel(line.substr(block.size()))) {
      found.push_back({where, line.substr(block.size())});
      continue;
    }
    // A code span in the text: `hotel find kay`; in a table a pipe is written \|.
    for (std::size_t open = line.find("`hotel"); open != std::string::npos;
         open = line.find("`hotel", open)) {
      const std::size_t close = line.find('`', open + 1);
      if (close == std::string::npos) break;
      std::string span = line.substr(open + 1, close - open - 1);
      for (std::size_t bar = span.find("\\|"); bar != std::string::npos; bar = span.find("\\|", bar)) {
        span.erase(bar, 1);
      }
      if (runs_hotel(span) && !has_placeholder(span)) found.push_back({where, span});
      open = close + 1;
    }
  }
  return found;
}

/// A troff argument as the page shows it.
std::string shown_troff(std::string_view text) {
  std::string out;
  for (std::size_t at = 0; at < text.size(); ++at) {
    if (text[at] != '\\' || at + 1 == text.size()) {
      out += text[at];
      continue;
    }
    const char next = text[++at];
    if (next == '-') {
      out += '-';
    } else if (next == 'e') {
      out += '\\';
    } else if (next == '&') {
      // A zero-width mark shows nothing.
    } else if (next == '(' && at + 2 < text.size()) {
      const std::string_view name = text.substr(at + 1, 2);
      at += 2;
      out += name == "dq" ? "\"" : name == "aq" ? "'" : "?";
    } else {
      out += next;
    }
  }
  return out;
}

/// The arguments of a macro line: words, or a quoted group ("" in it is a quote).
std::vector<std::string> troff_arguments(std::string_view rest) {
  std::vector<std::string> arguments;
  std::size_t at = 0;
  while (at < rest.size()) {
    if (rest[at] == ' ') {
      ++at;
      continue;
    }
    std::string argument;
    if (rest[at] == '"') {
      for (++at; at < rest.size(); ++at) {
        if (rest[at] == '"') {
          if (at + 1 < rest.size() && rest[at + 1] == '"') {
            argument += '"';
            ++at;
            continue;
          }
          ++at;
          break;
        }
        argument += rest[at];
      }
    } else {
      for (; at < rest.size() && rest[at] != ' '; ++at) argument += rest[at];
    }
    arguments.push_back(shown_troff(argument));
  }
  return arguments;
}

std::vector<example> manual_examples() {
  std::vector<example> found;
  const std::vector<std::string> lines = lines_of(source_dir() / "docs" / "hotel.1");
  bool synopsis = false;
  for (std::size_t at = 0; at < lines.size(); ++at) {
    const std::string& line = lines[at];
    if (line.starts_with(".SH")) synopsis = line == ".SH SYNOPSIS";
    const bool bold = line.starts_with(".B ");
    const bool bold_roman = line.starts_with(".BR ");
    if (synopsis || (!bold && !bold_roman)) continue;
    const std::vector<std::string> arguments = troff_arguments(std::string_view(line).substr(bold ? 3 : 4));
    std::string shown;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
      // .B joins its words with blanks; .BR only its bold ones, the roman ones are punctuation.
      if (bold_roman && i % 2 == 1) break;
      if (i != 0) shown += ' ';
      shown += arguments[i];
    }
    if (!runs_hotel(shown)) continue;
    const bool placeholder_follows =
        at + 1 < lines.size() && (lines[at + 1].starts_with(".I ") || lines[at + 1].starts_with(".IR ") ||
                                  lines[at + 1].starts_with(".RI "));
    if (placeholder_follows) continue;
    found.push_back({"docs/hotel.1 line " + std::to_string(at + 1), shown});
  }
  return found;
}

/// The example as the test types it: up to a pipe, with paths from the root
/// taken inside `root`.
std::string typed(std::string command, const fs::path& root) {
  if (const std::size_t pipe = command.find(" | "); pipe != std::string::npos) command.erase(pipe);
  for (std::size_t at = command.find(" /"); at != std::string::npos; at = command.find(" /", at + 2)) {
    command.insert(at + 1, root.string());
  }
  return command;
}

std::string journal_of(const std::vector<std::string_view>& lines) {
  std::string text;
  for (const std::string_view line : lines) {
    text += "2026-12-24T10:00:00+01:00 ann pts/1 " + std::string(line) + '\n';
  }
  return text;
}

/// Rooms 205 and 206 booked, receipts 1 to 12 (5 and 12 among them), the
/// salon of 24/12, three charges and job S with 10 hours.
void prepare(const fs::path& dir) {
  std::vector<std::string> checkouts;
  for (int receipt = 1; receipt <= 12; ++receipt) {
    const std::string room = std::to_string(300 + receipt);
    checkouts.push_back("booking " + room + " Cy Dee Nice 777 D 100 1");
    checkouts.push_back("checkout " + std::to_string(receipt) + " 1 " + room +
                        " Cy Dee Nice 777 D 100 1 100 0 15 5 120");
  }
  std::vector<std::string_view> lines{"booking 205 Bo Kay Rome 666 D 200 2",
                                      "booking 206 Kim Kay Rome 667 D 200 2"};
  for (const std::string& line : checkouts) lines.push_back(line);
  for (const std::string_view line : {"salon 4 50 24/12", "payroll S 10 16 64 S 10 16 64",
                                      "charge Taxi 100 10", "charge Shipper 10 11", "charge Shipper 20 22"}) {
    lines.push_back(line);
  }
  support::write_file(dir / "journal.txt", journal_of(lines));
  support::write_file(dir / "information.txt", "205 Bo Kay Rome 666 D 200 2\n206 Kim Kay Rome 667 D 200 2\n");
  support::write_file(dir / "party.txt", "4 50 24/12\n");
  support::write_file(dir / "accounting.txt", "S 10 16 64\n");
  support::write_file(dir / "shipping.txt", "Taxi 100 10\nShipper 10 11\nShipper 20 22\n");
}

TEST(DocExamples, EveryCommandExampleRunsAsWritten) {
  std::vector<example> examples = readme_examples();
  const std::vector<example> manual = manual_examples();
  examples.insert(examples.end(), manual.begin(), manual.end());
  // The corrections' examples at least, in both files.
  ASSERT_GE(readme_examples().size(), 7U);
  ASSERT_GE(manual.size(), 7U);

  const support::scoped_temp_dir bin{"hotel-examples-bin-"};
  fs::create_symlink(HOTEL_BINARY, bin / "hotel");
  for (const example& e : examples) {
    const support::scoped_temp_dir root{"hotel-examples-"};
    const fs::path data = root / "srv" / "hotel";
    fs::create_directories(data);
    fs::create_directories(root / "mnt" / "usb");
    fs::create_directories(root / "media" / "usb");
    prepare(data);
    const std::string script = "PATH=" + support::shell_word(bin.path().string()) +
                               ":\"$PATH\"; HOME=" + support::shell_word(root.path().string()) +
                               "; export PATH HOME; " + typed(e.command, root.path());
    const support::run_result run = support::run_in(data, {"-c", script}, "sh");
    EXPECT_NE(run.status, 2) << e.where << ": " << e.command << "\n" << run.err;
    // Done, or refused by the folder's books (1): run by the program and ended by it.
    EXPECT_TRUE(run.status == 0 || run.status == 1) << e.where << ": " << e.command << "\n" << run.err;
  }
}

}  // namespace
