// Whole files written beside their old version and published over it.
#include "platform/whole_file.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

#include "platform/folder.h"
#include "platform/output_file.h"
#include "platform/paths.h"

namespace vaultine::platform {
namespace {

bool fail(std::string* error, const std::string& text) {
  if (error != nullptr) *error = text;
  return false;
}

}  // namespace

bool writeWholeFile(const std::string& path, std::string_view content, mode_t mode,
                    std::string* error) {
  const std::string absolute = absolutePath(path);
  const std::string folderPath = extractFilePath(absolute);
  const std::string name = extractFileName(absolute);
  if (name.empty() || name == "." || name == "..") return fail(error, std::strerror(EISDIR));
  std::error_code ec;
  std::filesystem::create_directories(folderPath, ec);
  Folder folder;
  if (!folder.open(folderPath)) return fail(error, folder.errorText());

  OutputFile out;
  if (!out.create(folder)) return fail(error, out.errorText());
  if (out.write(content.data(), content.size()) != static_cast<int64_t>(content.size())) {
    return fail(error, out.errorText());
  }
  // Whatever is under the name is replaced only while it is what was looked
  // at; an entry that comes or changes in between is looked at again.
  for (int attempt = 0; attempt < 3; ++attempt) {
    struct stat st {};
    if (!folder.statEntry(name, st)) {
      if (errno != ENOENT) return fail(error, std::strerror(errno));
      if (out.publish(name, mode, false)) return true;
      if (!folder.hasEntry(name)) return fail(error, out.errorText());
      continue;
    }
    if (S_ISDIR(st.st_mode)) return fail(error, std::strerror(EISDIR));
    const FileIdentity old = identityOf(st);
    if (out.publish(name, mode, true, &old)) return true;
    if (out.errorText() != kChangedWhileRunning) return fail(error, out.errorText());
  }
  return fail(error, kChangedWhileRunning);
}

}  // namespace vaultine::platform
