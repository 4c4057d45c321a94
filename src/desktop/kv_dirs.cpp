// Standard folders on Linux.
#include "desktop/kv_dirs.h"

#include <cstdlib>

#include "platform/fs.h"
#include "platform/paths.h"
#include "platform/profile.h"

namespace vaultine::desktop {

std::string withTrailingSlash(const std::string& folder) {
  return platform::includeTrailingSlash(folder);
}

std::string TKVDirs::CurrentDirectory() const {
  return withTrailingSlash(platform::absolutePath(""));
}

std::string TKVDirs::WindowsDirectory() const { return platform::settingsFolder(); }

std::string TKVDirs::SystemDirectory() const { return {}; }

std::string TKVDirs::TempPath() const {
  const char* tmp = std::getenv("TMPDIR");
  if (tmp && *tmp && platform::isDirectory(tmp)) return withTrailingSlash(tmp);
  return "/tmp/";
}

}  // namespace vaultine::desktop
