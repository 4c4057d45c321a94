// The destination tree's folders: real subfolders only, sorted without
// regard to case, each with whether it has subfolders of its own (its open
// button); links, hidden folders and files are never listed or counted.
#include "stub/folder_list.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/process.h"
#include "support/temp_dir.h"

namespace vaultine::test {
namespace {

namespace fs = std::filesystem;

// On failure, each folder as NAME or NAME+ (with subfolders).
std::string shown(const std::vector<stub::Subfolder>& folders) {
  std::string text;
  for (const auto& f : folders) text += f.name + (f.hasSubfolders ? "+ " : " ");
  return text;
}

TEST(FolderList, ListsRealFoldersAndOpensOnlyThoseWithSubfolders) {
  TempDir dir;
  // Each folder below "top", with what it holds.
  fs::create_directories(dir / "top/Deep/inner");
  fs::create_directories(dir / "top/empty");
  fs::create_directories(dir / "top/files/.hidden-folder");  // hidden: no open button
  writeFile(dir / "top/files/a.txt", "a");
  fs::create_directories(dir / "top/linked");
  fs::create_directory_symlink(dir / "top/Deep", dir / "top/linked/to-deep");  // not followed
  fs::create_directories(dir / "top/.hidden");                                 // not listed
  fs::create_directory_symlink(dir / "top/Deep", dir / "top/link-to-deep");    // not listed
  writeFile(dir / "top/file.txt", "f");                                        // not listed
  // Many files before a subfolder: the subfolder is still found.
  fs::create_directories(dir / "top/many/z-sub");
  for (int i = 0; i < 300; ++i) writeFile(dir / ("top/many/f" + std::to_string(i)), "");

  const std::vector<stub::Subfolder> expected{
      {"Deep", true}, {"empty", false}, {"files", false}, {"linked", false}, {"many", true}};
  EXPECT_EQ(stub::listSubfolders(dir / "top"), expected)
      << shown(stub::listSubfolders(dir / "top"));
  EXPECT_EQ(stub::listSubfolders(dir / "top/"), expected);
  EXPECT_TRUE(stub::listSubfolders(dir / "missing").empty());
  EXPECT_TRUE(stub::listSubfolders(dir / "top/file.txt").empty());
}

}  // namespace
}  // namespace vaultine::test
