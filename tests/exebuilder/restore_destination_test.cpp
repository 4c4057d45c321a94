// Restores into destinations where someone planted symbolic links or left
// something in the way, and how a restored file is written: never through a
// link, readable by its owner only until complete, and put over an older
// file in one rename.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <map>

#include "archive_fixture.h"
#include "exebuilder/dest_folder.h"
#include "platform/fs.h"

namespace vaultine::test {
namespace {

namespace fs = std::filesystem;
using exebuilder::TBackupFile;

// Every entry below `root`: a file's content, a link's target, "/" for a
// folder. Links are listed, never followed.
std::map<std::string, std::string> snapshot(const std::string& root) {
  std::map<std::string, std::string> tree;
  std::error_code ec;
  for (auto it = fs::recursive_directory_iterator(root, ec);
       it != fs::recursive_directory_iterator(); it.increment(ec)) {
    const std::string rel = fs::relative(it->path(), root).string();
    if (it->is_symlink()) {
      tree[rel] = "-> " + fs::read_symlink(it->path()).string();
    } else if (it->is_directory()) {
      tree[rel] = "/";
    } else {
      tree[rel] = readFile(it->path());
    }
  }
  return tree;
}

// A stored path below a destination with the stored folders kept.
std::string below(const std::string& dest, const std::string& stored) {
  return dest + stored.substr(1);
}

struct Refusal {
  std::string name;
  std::string reason;
};

// One case's world: sources, the archive of src/sub/a.txt and src/b.txt, a
// destination and a folder outside it holding a file to protect.
class World {
 public:
  World() {
    makeFile(a(), "new a");
    makeFile(b(), "new b");
    TBackupFile writer;
    EXPECT_TRUE(writer.Backup({a(), b()}, t / "x.arc"));
    makeFile(outside() + "a.txt", "victim");
    ::mkdir(dest().c_str(), 0700);
  }
  std::string a() const { return t / "src/sub/a.txt"; }
  std::string b() const { return t / "src/b.txt"; }
  std::string dest() const { return t / "dest/"; }
  std::string outside() const { return t / "outside/"; }
  std::string archive() const { return t / "x.arc"; }

  // Restores with the refusals recorded by the handler.
  bool restore(TBackupFile& backup, const std::string& destDir) {
    backup.OnRestoreFailed = [this](TBackupFile&, const std::string& name,
                                    const std::string& reason) {
      refusals.push_back({name, reason});
    };
    return backup.Restore(archive(), destDir);
  }
  std::string reasonFor(const std::string& name) const {
    for (const auto& r : refusals) {
      if (r.name == name) return r.reason;
    }
    return "(not named)";
  }

  TempDir t;
  std::vector<Refusal> refusals;
};

TEST(RestoreDestination, PlantedLinksAreNeverWrittenThrough) {
  struct Case {
    const char* label;
    bool fullPath;
    bool toStoredPaths;  // no destination: back where the files came from
    // Plants the link; returns the target that must be refused.
    std::string (*plant)(const World& w);
    bool bRestored;
  };
  const Case cases[] = {
      {"link as the file", false, false,
       [](const World& w) {
         fs::create_symlink(w.outside() + "a.txt", w.dest() + "a.txt");
         return w.dest() + "a.txt";
       },
       true},
      {"dangling link as the file", false, false,
       [](const World& w) {
         fs::create_symlink(w.outside() + "made.txt", w.dest() + "a.txt");
         return w.dest() + "a.txt";
       },
       true},
      {"full path, link at the top of the destination", true, false,
       [](const World& w) {
         const std::string top = w.a().substr(1, w.a().find('/', 1) - 1);
         fs::create_symlink(w.outside(), w.dest() + top);
         return below(w.dest(), w.a());
       },
       false},
      {"full path, link as a folder", true, false,
       [](const World& w) {
         fs::create_directories(below(w.dest(), w.t / "src"));
         fs::create_symlink(w.outside(), below(w.dest(), w.t / "src/sub"));
         return below(w.dest(), w.a());
       },
       true},
      {"full path, link as the file", true, false,
       [](const World& w) {
         fs::create_directories(below(w.dest(), w.t / "src/sub"));
         fs::create_symlink(w.outside() + "a.txt", below(w.dest(), w.a()));
         return below(w.dest(), w.a());
       },
       true},
      {"stored paths, link as a folder", false, true,
       [](const World& w) {
         fs::remove_all(w.t / "src/sub");
         fs::create_symlink(w.outside(), w.t / "src/sub");
         return w.a();
       },
       true},
      {"stored paths, link as the file", false, true,
       [](const World& w) {
         fs::remove(w.a());
         fs::create_symlink(w.outside() + "a.txt", w.a());
         return w.a();
       },
       true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    World w;
    const std::string refused = c.plant(w);
    const auto outsideBefore = snapshot(w.outside());
    TBackupFile backup;
    ArchiveEvents events;
    events.attach(backup);
    backup.setRestoreFullPath(c.fullPath);
    // The handler takes the report: the restore itself goes through.
    EXPECT_TRUE(w.restore(backup, c.toStoredPaths ? std::string() : w.dest()));
    EXPECT_EQ(snapshot(w.outside()), outsideBefore) << "written outside the destination";
    EXPECT_NE(w.reasonFor(refused).find("a symbolic link is in the way"), std::string::npos)
        << w.reasonFor(refused);
    EXPECT_TRUE(events.errors.empty());
    EXPECT_EQ(backup.FilesDone(), c.bRestored ? 1 : 0);
    if (c.bRestored && !c.toStoredPaths) {
      const std::string b = c.fullPath ? below(w.dest(), w.b()) : w.dest() + "b.txt";
      EXPECT_EQ(readFile(b), "new b");
    }
  }
}

TEST(RestoreDestination, ThingsInTheWayAreNamedAndTheRestGoesOn) {
  struct Case {
    const char* label;
    void (*prepare)(const World& w, TBackupFile& backup);
    const char* reason;
  };
  std::vector<Case> cases = {
      {"a file where a folder goes",
       [](const World& w, TBackupFile&) {
         fs::create_directories(below(w.dest(), w.t / "src"));
         writeFile(below(w.dest(), w.t / "src/sub"), "a file");
       },
       "a file is in the way"},
      {"a folder where the file goes",
       [](const World& w, TBackupFile&) { fs::create_directories(below(w.dest(), w.a())); },
       "a folder is in the way"},
      {"a read-only file",
       [](const World& w, TBackupFile&) {
         makeFile(below(w.dest(), w.a()), "kept");
         ::chmod(below(w.dest(), w.a()).c_str(), 0444);
       },
       "the file there is read-only"},
      {"a file name too long",
       [](const World& w, TBackupFile& backup) {
         backup.OnRestoreFile = [dest = w.dest()](TBackupFile&, std::string& name, int32_t, bool&) {
           if (name.ends_with("a.txt")) name = dest + std::string(300, 'n');
         };
       },
       "the name is too long"},
      {"a folder name too long",
       [](const World& w, TBackupFile& backup) {
         backup.OnRestoreFile = [dest = w.dest()](TBackupFile&, std::string& name, int32_t, bool&) {
           if (name.ends_with("a.txt")) name = dest + std::string(300, 'n') + "/a.txt";
         };
       },
       "the name is too long"},
  };
  if (::geteuid() != 0) {
    // Root writes anywhere: this one only runs for other users.
    cases.push_back({"a folder that cannot be written",
                     [](const World& w, TBackupFile&) {
                       fs::create_directories(below(w.dest(), w.t / "src/sub"));
                       ::chmod(below(w.dest(), w.t / "src/sub").c_str(), 0500);
                     },
                     "Permission denied"});
  }
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    World w;
    TBackupFile backup;
    ArchiveEvents events;
    events.attach(backup);
    backup.setRestoreFullPath(true);
    c.prepare(w, backup);
    const auto before = snapshot(w.dest());
    // Without a handler for refusals: error code 1, one line of detail.
    EXPECT_FALSE(backup.Restore(w.archive(), w.dest()));
    EXPECT_EQ(events.errors, std::vector<std::string>{"1:Cannot read file"});
    const std::string detail = backup.ErrorDetail();
    EXPECT_EQ(detail.find('\n'), std::string::npos) << detail;
    EXPECT_NE(detail.find("\" not restored: "), std::string::npos) << detail;
    EXPECT_NE(detail.find(c.reason), std::string::npos) << detail;
    EXPECT_EQ(backup.FilesDone(), 1);
    // The other entry is restored; what stood in the way is as it was.
    auto after = snapshot(w.dest());
    EXPECT_EQ(after.erase(fs::relative(below(w.dest(), w.b()), w.dest()).string()), 1u);
    for (auto it = before.begin(); it != before.end(); ++it) {
      EXPECT_EQ(after[it->first], it->second) << it->first;
    }
    if (std::string(c.label) == "a read-only file") {
      EXPECT_EQ(readFile(below(w.dest(), w.a())), "kept");
    }
  }
}

// Paths of the regular files this process has open below `folder`, with
// their modes (an O_TMPFILE file shows as "folder/#inode (deleted)").
std::map<std::string, mode_t> openFilesBelow(const std::string& folder) {
  std::map<std::string, mode_t> open;
  for (const auto& e : fs::directory_iterator("/proc/self/fd")) {
    std::error_code ec;
    const std::string target = fs::read_symlink(e.path(), ec).string();
    struct stat st {};
    if (ec || !target.starts_with(folder) || ::stat(e.path().c_str(), &st) != 0 ||
        !S_ISREG(st.st_mode)) {
      continue;
    }
    open[target] = st.st_mode & 07777;
  }
  return open;
}

class RestoredFileWriting : public ::testing::TestWithParam<bool> {
 protected:
  void SetUp() override { exebuilder::testing::forceHiddenTemporaries(GetParam()); }
  void TearDown() override { exebuilder::testing::forceHiddenTemporaries(false); }
};

TEST_P(RestoredFileWriting, OwnerOnlyUntilCompleteThenRenamedOverTheOldFile) {
  TempDir t;
  const std::string content = randomBytes(200000, 3);
  makeFile(t / "src/big.bin", content);
  TBackupFile backup;
  ASSERT_TRUE(backup.Backup({t / "src/big.bin"}, t / "x.arc"));
  // The old file has a second name: it keeps the old content only if the
  // new file replaced the name rather than being written into the old file.
  makeFile(t / "dest/big.bin", "old");
  ASSERT_EQ(::link((t / "dest/big.bin").c_str(), (t / "dest/keep").c_str()), 0);

  const mode_t savedMask = ::umask(027);
  int checks = 0;
  backup.OnProgress = [&](TBackupFile&, const std::string& name, uint8_t, bool&) {
    if (name.empty()) return;
    ++checks;
    EXPECT_EQ(readFile(t / "dest/big.bin"), "old") << "the old file was touched before the end";
    const auto open = openFilesBelow(t / "dest");
    ASSERT_EQ(open.size(), 1u);
    EXPECT_EQ(open.begin()->second, 0600u) << open.begin()->first;
    for (const auto& [entry, data] : snapshot(t / "dest")) {
      if (entry == "big.bin" || entry == "keep") continue;
      EXPECT_TRUE(GetParam() && entry.starts_with(".")) << "visible temporary " << entry;
    }
  };
  const bool done = backup.Restore(t / "x.arc", t / "dest");
  ::umask(savedMask);
  ASSERT_TRUE(done) << backup.ErrorDetail();
  EXPECT_GT(checks, 5);
  EXPECT_TRUE(bytesEqual(readFile(t / "dest/big.bin"), content));
  EXPECT_EQ(readFile(t / "dest/keep"), "old");
  struct stat st {};
  ASSERT_EQ(::stat((t / "dest/big.bin").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0640u);
  EXPECT_EQ(snapshot(t / "dest").size(), 2u);

  // Damage in the middle of the file: the old file stays, and nothing else.
  const std::string whole = readFile(t / "x.arc");
  writeFile(t / "cut.arc", whole.substr(0, whole.size() / 2));
  backup.OnProgress = nullptr;
  writeFile(t / "dest/big.bin", "old again");
  EXPECT_FALSE(backup.Restore(t / "cut.arc", t / "dest"));
  EXPECT_EQ(readFile(t / "dest/big.bin"), "old again");
  EXPECT_EQ(snapshot(t / "dest").size(), 2u) << "a temporary was left";
  EXPECT_TRUE(openFilesBelow(t / "dest").empty());
}

INSTANTIATE_TEST_SUITE_P(Temporaries, RestoredFileWriting, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "HiddenName" : "Unnamed"; });

}  // namespace
}  // namespace vaultine::test
