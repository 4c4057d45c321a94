// Shared pieces of the fuzz targets: a private scratch folder per process
// and a check that a reader wrote nothing outside the folder it was given.
#pragma once

#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

namespace vaultine::fuzz {

namespace fs = std::filesystem;

// A folder under the system temporary folder, made once per process and
// removed at exit; each input empties it again.
class Scratch {
 public:
  Scratch() {
    std::string pattern = (fs::temp_directory_path() / "vaultine-fuzz-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) std::abort();
    root_ = pattern;
    fs::create_directories(root_ / "in");
    fs::create_directories(root_ / "out");
  }
  ~Scratch() {
    std::error_code ignored;
    fs::remove_all(root_, ignored);
  }
  Scratch(const Scratch&) = delete;
  Scratch& operator=(const Scratch&) = delete;

  fs::path in() const { return root_ / "in"; }
  fs::path out() const { return root_ / "out"; }

  // Removes everything the last input left, so inputs do not see each other.
  void reset() {
    for (const auto& folder : {in(), out()}) {
      std::error_code ignored;
      fs::permissions(folder, fs::perms::owner_all, fs::perm_options::add, ignored);
      for (const auto& entry : fs::directory_iterator(folder))
        fs::remove_all(entry.path(), ignored);
    }
  }
  // Anything in the scratch root besides in/ and out/ was written where the
  // reader was not told to write: a finding.
  void requireNothingOutside() const {
    for (const auto& entry : fs::directory_iterator(root_)) {
      if (entry.path() != in() && entry.path() != out()) std::abort();
    }
  }

 private:
  fs::path root_;
};

inline void writeBytes(const fs::path& path, const uint8_t* data, std::size_t size) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
}

inline std::string_view asText(const uint8_t* data, std::size_t size) {
  return {reinterpret_cast<const char*>(data), size};
}

}  // namespace vaultine::fuzz
