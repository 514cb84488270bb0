/*
 * Reads a traced run back into a list of disk changes and works out which folder contents a power
 * cut could leave behind. read_trace parses the text lines into ops and screen output;
 * ops_before_shown ties a text on the screen to a count of those ops, which can serve as the cut
 * point for states_after. That method replays the ops up to the cut, holding durable bytes and
 * names apart from pending ones: a sync settles one file's bytes, a folder sync settles the names.
 * It then builds states from the durable part plus a prefix of what is still pending.
 */
#include "disk_model.h"

#include <algorithm>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <utility>

namespace reliability {

namespace {

// Two digits make one byte: "6f" gives 6 * 16 + 15 = 111, the letter o. Upper-case digits are
// refused, as the trace is written in lower case.
std::string from_hex(std::string_view hex) {
  const auto digit = [](char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    throw std::runtime_error("trace: not a hexadecimal digit");
  };
  if (hex.size() % 2 != 0) throw std::runtime_error("trace: odd hexadecimal bytes");
  std::string bytes;
  bytes.reserve(hex.size() / 2);
  for (std::size_t i = 0; i < hex.size(); i += 2) {
    bytes.push_back(static_cast<char>(digit(hex[i]) * 16 + digit(hex[i + 1])));
  }
  return bytes;
}

/// Writes `bytes` over `content` from `offset` on; a gap reads as zeros.
void store(std::string& content, std::int64_t offset, std::string_view bytes) {
  // With "old\n" (4 bytes) and one byte stored at offset 6, the content grows to 7 bytes and bytes
  // 4 and 5 are zero. A write inside the content never shortens it.
  const auto at = static_cast<std::size_t>(offset);
  if (content.size() < at + bytes.size()) content.resize(at + bytes.size(), '\0');
  std::copy(bytes.begin(), bytes.end(), content.begin() + static_cast<std::ptrdiff_t>(at));
}

/// `op`'s change of a file's bytes, `cut` of them at most when given.
void apply(std::string& content, const disk_op& op, std::optional<std::size_t> cut = std::nullopt) {
  // A truncation is made whole whatever `cut` says; only a write can be torn. It may also lengthen
  // the file, with zeros.
  if (op.what == disk_op::kind::truncate) {
    content.resize(static_cast<std::size_t>(op.offset), '\0');
    return;
  }
  const std::string_view bytes(op.bytes);
  store(content, op.offset, cut ? bytes.substr(0, *cut) : bytes);
}

/// A file while the trace is replayed: what its last sync made durable, and
/// the changes of its bytes since then.
struct file_model {
  std::string durable;
  // The pointers lead into the model's ops_, which does not change while states_after runs.
  std::vector<const disk_op*> pending;
};

/// A change of a name, on the model's own file numbers: an inode number may
/// come back for a new file once the old one is gone.
struct name_change {
  const disk_op* op = nullptr;
  std::size_t file = 0;  ///< create: the new file
};

using folder = std::map<std::string, std::size_t>;

void change_names(folder& names, const name_change& change) {
  const disk_op& op = *change.op;
  switch (op.what) {
    case disk_op::kind::create:
      names[op.name] = change.file;
      break;
    case disk_op::kind::rename: {
      const auto found = names.find(op.name);
      // A rename of a name the folder does not hold changes nothing.
      if (found == names.end()) break;
      // The file number is copied first, since erasing the entry ends the iterator. Assigning to
      // the new name then replaces the file that held it; with no name left, that file drops out
      // of the states built.
      const std::size_t file = found->second;
      names.erase(found);
      names[op.to] = file;
      break;
    }
    case disk_op::kind::unlink:
      names.erase(op.name);
      break;
    default:
      break;
  }
}

}  // namespace

std::optional<std::size_t> power_trace::ops_before_shown(std::string_view text, int occurrence) const {
  std::size_t from = 0;
  std::size_t found = std::string::npos;
  for (int i = 0; i < occurrence; ++i) {
    // The next search starts one byte after the last match, so overlapping matches count
    // separately.
    found = screen.find(text, from);
    if (found == std::string::npos) return std::nullopt;
    from = found + 1;
  }
  // The text counts as shown once its last byte is out, even when it was spread over several
  // writes. shown_after grows from write to write, so the first one to reach this length is the
  // write that completed the text.
  const std::size_t shown = found + text.size();
  for (const auto& w : screen_writes) {
    if (w.shown_after >= shown) return w.ops_before;
  }
  return std::nullopt;
}

power_trace read_trace(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) throw std::runtime_error("trace: cannot open " + file.string());
  power_trace trace;
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream words(line);
    std::string what;
    words >> what;
    disk_op op;
    if (what == "open") {
      std::string created;
      std::string truncated;
      words >> op.inode >> op.name >> created >> truncated;
      // An open that neither created nor cut the file adds no op. Its inode must then be known
      // from the start folder or from an earlier create, or the replay throws at the first change
      // of its bytes.
      if (created == "c") {
        op.what = disk_op::kind::create;
        trace.ops.push_back(op);
      }
      if (truncated == "t") {
        op.what = disk_op::kind::truncate;
        op.offset = 0;
        trace.ops.push_back(op);
      }
    } else if (what == "write") {
      std::string hex;
      words >> op.inode >> op.offset >> hex;
      op.what = disk_op::kind::write;
      op.bytes = from_hex(hex);
      trace.ops.push_back(op);
    } else if (what == "trunc") {
      words >> op.inode >> op.offset;
      op.what = disk_op::kind::truncate;
      trace.ops.push_back(op);
    } else if (what == "rename") {
      words >> op.name >> op.to;
      op.what = disk_op::kind::rename;
      trace.ops.push_back(op);
    } else if (what == "unlink") {
      words >> op.name;
      op.what = disk_op::kind::unlink;
      trace.ops.push_back(op);
    } else if (what == "sync") {
      words >> op.inode >> op.name;
      op.what = disk_op::kind::sync;
      trace.ops.push_back(op);
    } else if (what == "dsync") {
      op.what = disk_op::kind::folder_sync;
      trace.ops.push_back(op);
    } else if (what == "drop") {
      trace.dropped.push_back(line);
    } else if (what == "out") {
      std::string hex;
      words >> hex;
      trace.screen += from_hex(hex);
      // Both sizes are taken after the bytes are added, so the entry holds the screen's length
      // including this write. Syncs are ops too and count in ops_before.
      trace.screen_writes.push_back({trace.ops.size(), trace.screen.size()});
    } else {
      throw std::runtime_error("trace: unknown line " + line);
    }
    // Reaching the end of the line on the last field is no failure; a missing or malformed field
    // is. The throw discards the ops already added.
    if (words.fail()) throw std::runtime_error("trace: cannot read " + line);
  }
  return trace;
}

disk_model::disk_model(disk_start start, std::vector<disk_op> ops)
    : start_(std::move(start)), ops_(std::move(ops)) {}

std::vector<disk_state> disk_model::states_after(std::size_t k, int samples, std::mt19937& random) const {
  // Replays the first k changes: each file's durable bytes and the rest, the
  // durable names and the name changes since the folder's last sync.
  std::vector<file_model> files;
  std::map<std::uint64_t, std::size_t> file_of;  // inode number -> the latest file with it
  folder durable_names;
  for (const auto& [name, content] : start_.files) {
    // Every file of the start folder needs an inode entry; at() throws when one is missing.
    const auto inode = start_.inodes.at(name);
    file_of[inode] = files.size();
    durable_names[name] = files.size();
    files.push_back({content, {}});
  }
  std::vector<name_change> pending_names;
  const auto file_at = [&](const disk_op& op) -> file_model& {
    const auto found = file_of.find(op.inode);
    if (found == file_of.end()) throw std::runtime_error("trace: a file never opened: " + op.name);
    return files[found->second];
  };
  // A `k` past the end replays all the changes.
  for (std::size_t i = 0; i < k && i < ops_.size(); ++i) {
    const disk_op& op = ops_[i];
    switch (op.what) {
      case disk_op::kind::create:
        // A reused inode number now leads to the new file. The old file keeps its place in
        // `files`, because a durable name may still point to it.
        file_of[op.inode] = files.size();
        pending_names.push_back({&op, files.size()});
        files.push_back({});
        break;
      case disk_op::kind::write:
      case disk_op::kind::truncate:
        file_at(op).pending.push_back(&op);
        break;
      case disk_op::kind::rename:
      case disk_op::kind::unlink:
        // The 0 is a filler: change_names reads the file number for a create only.
        pending_names.push_back({&op, 0});
        break;
      case disk_op::kind::sync: {
        file_model& f = file_at(op);
        // The file's pending changes become durable in the order made. Its name does not: a file
        // created and synced is still lost until the folder is synced too.
        for (const disk_op* p : f.pending) apply(f.durable, *p);
        f.pending.clear();
        break;
      }
      case disk_op::kind::folder_sync:
        for (const auto& change : pending_names) change_names(durable_names, change);
        pending_names.clear();
        break;
    }
  }

  // One state: the first `names_kept` name changes, and of each file the
  // first kept[f] changes, the next one cut to torn[f] bytes when given.
  const auto build = [&](std::size_t names_kept, const std::vector<std::size_t>& kept,
                         const std::vector<std::optional<std::size_t>>& torn) {
    folder names = durable_names;
    for (std::size_t i = 0; i < names_kept; ++i) change_names(names, pending_names[i]);
    disk_state state;
    for (const auto& [name, f] : names) {
      std::string content = files[f].durable;
      for (std::size_t i = 0; i < kept[f]; ++i) apply(content, *files[f].pending[i]);
      // torn[f] may be set only when kept[f] is below the number of pending changes, or this reads
      // past their end; the sampling below keeps to that.
      if (torn[f]) apply(content, *files[f].pending[kept[f]], torn[f]);
      state[name] = std::move(content);
    }
    return state;
  };

  std::vector<disk_state> states;
  const std::vector<std::optional<std::size_t>> whole(files.size());
  states.push_back(build(0, std::vector<std::size_t>(files.size(), 0), whole));
  std::vector<std::size_t> all(files.size());
  for (std::size_t f = 0; f < files.size(); ++f) all[f] = files[f].pending.size();
  states.push_back(build(pending_names.size(), all, whole));
  for (int s = 0; s < samples; ++s) {
    const auto upto = [&random](std::size_t most) {
      // Both ends are included, so a sample may keep nothing or everything.
      return std::uniform_int_distribution<std::size_t>(0, most)(random);
    };
    std::vector<std::size_t> kept(files.size());
    std::vector<std::optional<std::size_t>> torn(files.size());
    for (std::size_t f = 0; f < files.size(); ++f) {
      kept[f] = upto(all[f]);
      // One in three keeps part of the next write as well.
      if (kept[f] < all[f] && upto(2) == 0) {
        const disk_op& next = *files[f].pending[kept[f]];
        if (next.what == disk_op::kind::write && next.bytes.size() > 1) {
          // Leaves at least one byte in and one byte out: a write of 7 bytes is cut to 1 + (0 to
          // 5), that is 1 to 6. The size check above keeps size - 2 from wrapping below zero.
          torn[f] = 1 + upto(next.bytes.size() - 2);
        }
      }
    }
    // Names are drawn apart from the bytes, so a rename can survive while the renamed file's
    // unsynced writes do not.
    states.push_back(build(upto(pending_names.size()), kept, torn));
  }
  return states;
}

}  // namespace reliability
