#pragma once

// A fresh temporary directory for one test, benchmark or fuzz run, removed
// with everything in it when its owner goes.

#include <cstddef>
#include <filesystem>
#include <optional>
#include <random>
#include <stdexcept>
#include <string>
#include <string_view>
#include <system_error>

namespace support {

class scoped_temp_dir {
 public:
  /// Makes a directory in `base` whose name is `prefix` and six random
  /// letters, one that did not exist before. Throws when none can be made.
  explicit scoped_temp_dir(std::string_view prefix,
                           const std::filesystem::path& base = std::filesystem::temp_directory_path()) {
    static constexpr std::string_view letters = "abcdefghijklmnopqrstuvwxyz0123456789";
    std::random_device seed;
    std::minstd_rand random(seed());
    std::uniform_int_distribution<std::size_t> pick(0, letters.size() - 1);
    for (int attempt = 0; attempt < 100; ++attempt) {
      std::string name(prefix);
      for (int i = 0; i < 6; ++i) name += letters[pick(random)];
      // create_directory says false, not an error, when the name is taken.
      if (std::filesystem::create_directory(base / name)) {
        path_ = base / name;
        // Private to its owner, as the files of a test are.
        std::filesystem::permissions(path_, std::filesystem::perms::owner_all);
        return;
      }
    }
    throw std::runtime_error("cannot make a temporary directory in " + base.string());
  }

  scoped_temp_dir(const scoped_temp_dir&) = delete;
  scoped_temp_dir& operator=(const scoped_temp_dir&) = delete;

  /// Goes back to the directory that enter left, then removes the directory
  /// and its content, whatever permissions were left on the directory itself.
  ~scoped_temp_dir() {
    std::error_code ignored;
    if (previous_) std::filesystem::current_path(*previous_, ignored);
    std::filesystem::permissions(path_, std::filesystem::perms::owner_all, std::filesystem::perm_options::add,
                                 ignored);
    std::filesystem::remove_all(path_, ignored);
  }

  /// Makes the directory the working directory until the end.
  void enter() {
    if (!previous_) previous_ = std::filesystem::current_path();
    std::filesystem::current_path(path_);
  }

  [[nodiscard]] const std::filesystem::path& path() const noexcept { return path_; }
  [[nodiscard]] std::filesystem::path operator/(std::string_view name) const { return path_ / name; }

 private:
  std::filesystem::path path_;
  std::optional<std::filesystem::path> previous_;
};

}  // namespace support
