// A small disk for tests of a disk that fills up or turns read-only: a
// tmpfs the test mounts on a fresh folder (root only; REQUIRE_SMALL_DISK
// skips elsewhere), unmounted when the object goes.
#pragma once

#include <gtest/gtest.h>
#include <sys/mount.h>
#include <unistd.h>

#include <filesystem>
#include <string>

namespace vaultine::test {

// A tmpfs of `kib` KiB on a fresh folder, unmounted at the end.
class SmallDisk {
 public:
  SmallDisk(const std::string& where, int kib) : path_(where) {
    std::filesystem::create_directories(path_);
    const std::string options = "size=" + std::to_string(kib) + "k";
    mounted_ = ::mount("tmpfs", path_.c_str(), "tmpfs", 0, options.c_str()) == 0;
  }
  ~SmallDisk() {
    if (mounted_) ::umount2(path_.c_str(), MNT_DETACH);
  }
  SmallDisk(const SmallDisk&) = delete;
  SmallDisk& operator=(const SmallDisk&) = delete;
  bool mounted() const { return mounted_; }
  bool makeReadOnly() {
    return ::mount(nullptr, path_.c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr) == 0;
  }
  const std::string& path() const { return path_; }

 private:
  std::string path_;
  bool mounted_ = false;
};

}  // namespace vaultine::test

#define REQUIRE_SMALL_DISK(disk)                         \
  if (::geteuid() != 0 || !(disk).mounted()) {           \
    GTEST_SKIP() << "needs root to mount a small tmpfs"; \
  }
