// The namespace: display masks, detail texts, URIs, parsing paths into
// item chains, enumeration of folders, the Desktop and Computer, and the
// special folders of a private home.
#include "shell/shell_namespace.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <regex>

#include "shell_view_fixture.h"

namespace vaultine::test {
namespace {

using shell::ItemKind;
using shell::ShellItem;
using shell::ShellItemId;

TEST(DisplayMask, FollowsTheListRules) {
  struct Case {
    const char* name;
    const char* mask;
    bool matches;
  };
  // Cases: "*.*" needs a dot, "*" matches anything, an empty mask matches only an empty name here,
  // case is ignored, "?" is exactly one character, and "*" may cross dots and must backtrack, as
  // "abcabc" against "a*c*c" shows.
  const Case cases[] = {
      {"notes.txt", "*.*", true},
      {"NOTES", "*.*", false},
      {"NOTES", "*", true},
      {"", "", true},
      {"", "*.txt", false},
      {"a.TXT", "*.txt", true},
      {"a", "?", true},
      {"ab", "?", false},
      {"x.tar.gz", "*.gz", true},
      {"abcabc", "a*c*c", true},
      {"ac", "a?c", false},
      {"é.txt", "?*.txt", true},
      {"report.doc", "r*t.d?c", true},
      {"report.doc", "*.txt", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(shell::matchesDisplayMask(c.name, c.mask), c.matches)
        << '"' << c.name << "\" against \"" << c.mask << '"';
  }
  // An empty filter means a single "*"; spaces after ";" are trimmed and empty parts are dropped.
  EXPECT_EQ(shell::splitFilter(""), std::vector<std::string>{"*"});
  EXPECT_EQ(shell::splitFilter("*.txt; *.doc;"), (std::vector<std::string>{"*.txt", "*.doc"}));
  EXPECT_TRUE(shell::matchesAnyMask("b.doc", shell::splitFilter("*.txt;*.doc")));
}

TEST(DetailTexts, SizeInKilobytesWithSeparators) {
  struct Case {
    int64_t size;
    const char* text;
  };
  // Sizes round to the nearest kilobyte, with half rounding up, but a non-zero size never shows
  // less than 1 KB: 1 byte gives 1 KB, 1535 bytes (1.499 KB) gives 1 KB and 1536 bytes (exactly
  // 1.5 KB) gives 2 KB. Commas group the thousands: 1234567890 / 1024 ≈ 1205632.7, shown as
  // "1,205,633 KB".
  const Case cases[] = {{0, "0 KB"},
                        {1, "1 KB"},
                        {1023, "1 KB"},
                        {1535, "1 KB"},
                        {1536, "2 KB"},
                        {5 * 1024 * 1024, "5,120 KB"},
                        {1234567890, "1,205,633 KB"}};
  for (const Case& c : cases) {
    ShellItem item;
    item.size = c.size;
    EXPECT_EQ(shell::sizeText(item), c.text) << c.size;
  }
  // Folders have no size text, and an item without a time has no changed text.
  ShellItem folder;
  folder.folder = true;
  EXPECT_EQ(shell::sizeText(folder), "");
  EXPECT_EQ(shell::changedText(folder), "") << "no time, no text";
}

TEST(Uris, PercentEncodingRoundTrips) {
  const std::string path = "/tmp/a b/100%/#x/é.txt";
  // Space, "%", "#" and both UTF-8 bytes of "é" are encoded with upper-case hex, while "/" stays
  // as it is.
  EXPECT_EQ(shell::percentEncode(path), "/tmp/a%20b/100%25/%23x/%C3%A9.txt");
  EXPECT_EQ(shell::fileUri(path), "file:///tmp/a%20b/100%25/%23x/%C3%A9.txt");
  EXPECT_EQ(shell::pathFromUri(shell::fileUri(path)), path);
  // A "localhost" host is accepted; other schemes, a truncated escape and an encoded NUL give no
  // path.
  EXPECT_EQ(shell::pathFromUri("file://localhost/tmp/x"), "/tmp/x");
  EXPECT_FALSE(shell::pathFromUri("http://host/x").has_value());
  EXPECT_FALSE(shell::pathFromUri("file:///bad%2").has_value());
  EXPECT_FALSE(shell::pathFromUri("file:///nul%00byte").has_value());
}

TEST(Order, IgnoresCaseButNeverCallsDifferentNamesEqual) {
  EXPECT_LT(shell::compareNames("apple", "Banana"), 0);
  EXPECT_LT(shell::compareNames("Banana", "cherry"), 0);
  // Case is ignored for the order, yet names that differ only in case never compare equal.
  EXPECT_NE(shell::compareNames("Notes", "notes"), 0);
  ShellItem folder, file, fixed;
  folder.folder = true;
  folder.displayName = "zz";
  file.displayName = "aa";
  fixed.folder = true;
  fixed.displayName = "zzz";
  // Setting fixedOrder marks a platform item, which comes before ordinary folders whatever its
  // name, and folders come before files.
  fixed.fixedOrder = 0;
  EXPECT_TRUE(shell::displayBefore(folder, file)) << "folders first";
  EXPECT_TRUE(shell::displayBefore(fixed, folder)) << "platform items first";
}

TEST(ParseDisplayName, ChainsFromTheDesktopThroughComputer) {
  TempDir dir;
  std::filesystem::create_directories(dir / "a/b");
  writeFile(dir / "a/b/f.txt", "x");
  // "." and ".." are resolved, even through the non-existent "x"; the chain runs Desktop,
  // Computer, a drive, then folders down to the file.
  const auto chain = shell::parseDisplayName(dir / "a/./x/../b/f.txt");
  ASSERT_GE(chain.size(), 5u);
  EXPECT_EQ(chain[0], (ShellItemId{ItemKind::Desktop, ""}));
  EXPECT_EQ(chain[1], (ShellItemId{ItemKind::Computer, ""}));
  EXPECT_EQ(chain[2].kind, ItemKind::Drive);
  EXPECT_EQ(chain[chain.size() - 2], (ShellItemId{ItemKind::Folder, dir / "a/b/"}));
  EXPECT_EQ(chain.back(), (ShellItemId{ItemKind::File, dir / "a/b/f.txt"}));
  // "/" alone gives Desktop, Computer and the root drive.
  EXPECT_EQ(shell::parseDisplayName("/").size(), 3u);
  // Relative paths and over-long paths give an empty chain.
  EXPECT_TRUE(shell::parseDisplayName("relative/path").empty());
  EXPECT_TRUE(shell::parseDisplayName("/" + std::string(5000, 'x')).empty());
  // A folder's parent is the enclosing folder ending in "/"; a drive's parent is Computer,
  // Computer's is the Desktop, and the Desktop has none.
  EXPECT_EQ(shell::parentOf({ItemKind::Folder, dir / "a/"}),
            (ShellItemId{ItemKind::Folder, dir.path()}));
  EXPECT_EQ(shell::parentOf({ItemKind::Drive, "/"}), (ShellItemId{ItemKind::Computer, ""}));
  EXPECT_EQ(shell::parentOf({ItemKind::Computer, ""}), (ShellItemId{ItemKind::Desktop, ""}));
  EXPECT_FALSE(shell::parentOf({ItemKind::Desktop, ""}).has_value());
}

TEST(Enumerate, DescribesEntriesWithTheirAttributes) {
  TempDir dir;
  makeEntries(dir.path(), {"folder/inner/", "empty/", ".hidden", "Notes", "data.vlt"});
  writeFile(dir / "big.bin", std::string(3000, 'b'));
  // A directory symlink and a read-only file (mode 0444) cover the link and readOnly attributes.
  std::filesystem::create_directory_symlink(dir / "folder", dir / "link");
  ::chmod((dir / "Notes").c_str(), 0444);

  // The true argument makes enumerate look inside each folder for hasSubfolders; the seven entries
  // are the six made here plus the link, and "inner" lies one level down.
  auto items = shell::enumerate({ItemKind::Folder, dir.path()}, true);
  auto find = [&](const std::string& name) {
    auto it = std::find_if(items.begin(), items.end(),
                           [&](const ShellItem& i) { return i.name == name; });
    EXPECT_NE(it, items.end()) << name;
    return it == items.end() ? ShellItem{} : *it;
  };
  EXPECT_EQ(items.size(), 7u);
  const ShellItem folder = find("folder");
  EXPECT_EQ(folder.id, (ShellItemId{ItemKind::Folder, dir / "folder/"}));
  EXPECT_TRUE(folder.folder);
  EXPECT_TRUE(folder.hasSubfolders);
  EXPECT_EQ(folder.typeName, "Folder");
  EXPECT_FALSE(find("empty").hasSubfolders);
  EXPECT_TRUE(find(".hidden").hidden);
  EXPECT_TRUE(find("Notes").readOnly);
  // A name without an extension gets the type "File", while ".bin" gives "BIN File".
  EXPECT_EQ(find("Notes").typeName, "File");
  // A .vlt file gets the Encrypted icon.
  EXPECT_EQ(find("data.vlt").icon, shell::IconKind::Encrypted);
  const ShellItem big = find("big.bin");
  EXPECT_EQ(big.size, 3000);
  EXPECT_EQ(big.typeName, "BIN File");
  EXPECT_EQ(big.id, (ShellItemId{ItemKind::File, dir / "big.bin"}));
  EXPECT_FALSE(shell::changedText(big).empty());
  const ShellItem link = find("link");
  // A symlink to a folder counts both as a folder and as a link.
  EXPECT_TRUE(link.folder && link.link);
  EXPECT_EQ(link.typeName, "Link to Folder");

  for (const ShellItem& item : shell::enumerate({ItemKind::Folder, dir.path()})) {
    EXPECT_FALSE(item.hasSubfolders) << item.name << ": only looked into when asked";
  }
  // Enumerating a missing folder throws EShellError.
  EXPECT_THROW(shell::enumerate({ItemKind::Folder, dir / "missing/"}), shell::EShellError);
}

TEST(Enumerate, DesktopAndComputerOfAPrivateHome) {
  PrivateHome home;
  makeEntries(home.home + "/", {"Desktop/on-desktop.txt", ".local/share/Trash/files/"});
  const auto desktop = shell::enumerate({ItemKind::Desktop, ""});
  std::vector<std::string> names;
  for (const auto& item : desktop) names.push_back(item.displayName);
  // The Desktop lists Home, Computer, Network and Trash ahead of the files in the desktop folder.
  EXPECT_EQ(names,
            (std::vector<std::string>{"Home", "Computer", "Network", "Trash", "on-desktop.txt"}));
  EXPECT_EQ(desktop[0].id.path, home.home + "/");
  EXPECT_EQ(desktop[0].special, shell::SF_PERSONAL);
  EXPECT_EQ(desktop[3].special, shell::SF_BITBUCKET);

  const auto computer = shell::enumerate({ItemKind::Computer, ""});
  ASSERT_FALSE(computer.empty());
  // The first drive under Computer is "/", both as its id and as its name.
  EXPECT_EQ(computer[0].id, (ShellItemId{ItemKind::Drive, "/"}));
  EXPECT_EQ(computer[0].name, "/");
  EXPECT_EQ(shell::computerDrives().front(), "/");
}

TEST(SpecialFolders, FollowTheUserDirectories) {
  PrivateHome home;
  std::filesystem::create_directories(home.home + "/Schreibtisch");
  // The user-dirs file points the desktop at "$HOME/Schreibtisch", and "$HOME" is expanded against
  // the private home; paths come back ending in "/".
  writeFile(home.home + "/.config/user-dirs.dirs",
            "# written by xdg-user-dirs-update\nXDG_DESKTOP_DIR=\"$HOME/Schreibtisch\"\n");
  EXPECT_EQ(shell::specialFolderPath(shell::SF_PERSONAL), home.home + "/");
  EXPECT_EQ(shell::specialFolderPath(shell::SF_DESKTOPDIRECTORY), home.home + "/Schreibtisch/");
  // The Trash has no path until its folder exists in this home; printers and Computer have no
  // path, though Computer still has an item.
  EXPECT_EQ(shell::specialFolderPath(shell::SF_BITBUCKET), "") << "no Trash yet";
  EXPECT_EQ(shell::specialFolderPath(shell::SF_PRINTERS), "");
  EXPECT_EQ(shell::specialFolderPath(shell::SF_DRIVES), "");
  EXPECT_EQ(shell::specialFolderItem(shell::SF_DRIVES)->id.kind, ItemKind::Computer);
  // SF_COOKIES has no item at all.
  EXPECT_FALSE(shell::specialFolderItem(shell::SF_COOKIES).has_value());
}

}  // namespace
}  // namespace vaultine::test
