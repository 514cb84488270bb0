#pragma once

// A model of a disk under a power cut, rebuilt from the trace that the fault
// injection library writes (HOTEL_FAULT_TRACE). The disk keeps, for each file
// on its own, any prefix of the writes made to it since its last sync (the
// last kept write possibly cut short), and a change of a name (a creation, a
// rename, a removal) only once the folder is synced; the name changes since
// then survive as a prefix, in the order made.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <vector>

namespace reliability {

/// One change the program made on the disk, in the order made.
struct disk_op {
  enum class kind { create, write, truncate, rename, unlink, sync, folder_sync };
  kind what = kind::write;
  std::uint64_t inode = 0;  ///< create, write, truncate, sync
  std::string name;         ///< create, unlink: the name; rename: the old one
  std::string to;           ///< rename: the new name
  std::int64_t offset = 0;  ///< write: where the bytes go; truncate: the new size
  std::string bytes;        ///< write
};

/// The files in the folder: name, then content.
using disk_state = std::map<std::string, std::string>;

/// A traced run: its changes on the disk and what it showed on the screen.
struct power_trace {
  std::vector<disk_op> ops;
  /// Each write to the screen: how many disk changes came before it, and the
  /// screen's whole output once it was made.
  struct screen_write {
    std::size_t ops_before = 0;
    std::size_t shown_after = 0;
  };
  std::vector<screen_write> screen_writes;
  std::string screen;
  /// The syncs the settings left out, as "drop inode name" lines.
  std::vector<std::string> dropped;

  /// The disk changes made before the screen first showed `text` for the
  /// `occurrence`-th time (from 1); nothing when it never did.
  [[nodiscard]] std::optional<std::size_t> ops_before_shown(std::string_view text, int occurrence) const;
};

/// Reads the trace file; throws std::runtime_error on a line it cannot read.
power_trace read_trace(const std::filesystem::path& file);

/// The folder as the traced run found it: each file's content and inode.
struct disk_start {
  disk_state files;
  std::map<std::string, std::uint64_t> inodes;
};

/// The states a power cut can leave the folder in.
class disk_model {
 public:
  disk_model(disk_start start, std::vector<disk_op> ops);

  /// The states a cut after the first `k` changes can leave: first the one
  /// where everything unsynced is lost, then the one where everything is
  /// kept, then `samples` drawn between them with `random`.
  [[nodiscard]] std::vector<disk_state> states_after(std::size_t k, int samples, std::mt19937& random) const;

  [[nodiscard]] std::size_t size() const noexcept { return ops_.size(); }

 private:
  disk_start start_;
  std::vector<disk_op> ops_;
};

}  // namespace reliability
