// File names byte for byte through vaultine-cli encrypt, decrypt and
// archive: a name that is not UTF-8 text is refused and named, its file
// left as it is; every other name comes back as itself, so a Latin-1
// "caf\xE9.txt" beside a UTF-8 "café.txt" (or "Ã©.txt" beside "é.txt") never
// costs a file its content.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>

#include "support/process.h"
#include "support/temp_dir.h"

namespace vaultine::test {
namespace {

namespace fs = std::filesystem;

using Tree = std::map<std::string, std::string>;

Tree snapshot(const std::string& root) {
  Tree tree;
  for (const auto& e : fs::recursive_directory_iterator(root)) {
    if (e.is_regular_file()) tree[fs::relative(e.path(), root).string()] = readFile(e.path());
  }
  return tree;
}

ProcessResult cli(std::vector<std::string> args, const std::string& input = "") {
  args.insert(args.begin(), VAULTINE_CLI);
  return runProcess(args, input);
}

// Name -> as vaultine-cli prints it, for the names that cannot be stored.
const std::map<std::string, std::string> kRefused = {
    {"caf\xE9.txt", "caf\\xe9.txt"},
    {"a\x80z", "a\\x80z"},
    {"a\xC0\xAFz", "a\\xc0\\xafz"},
};
// Names that come back as themselves, two pairs that once collided.
const char* const kKept[] = {"caf\xC3\xA9.txt", "\xC3\xA9.txt", "\xC3\x83\xC2\xA9.txt",
                             "\xE6\x97\xA5.txt", "plain.txt"};

Tree makeNames(const std::string& root) {
  fs::create_directories(root);
  for (const auto& [name, shown] : kRefused) writeFile(root + "/" + name, "refused " + shown);
  for (const char* name : kKept) writeFile(root + "/" + name, std::string("kept ") + name);
  return snapshot(root);
}

void expectRefusalsNamed(const ProcessResult& r) {
  for (const auto& [name, shown] : kRefused) {
    EXPECT_NE(r.err.find(shown + "\": its name is not UTF-8"), std::string::npos) << r.err;
  }
}

TEST(CliNames, EncryptRefusesWhatItCannotGiveBackAndDecryptLosesNothing) {
  struct Format {
    std::vector<std::string> encrypt;
    std::vector<std::string> decrypt;
  };
  const Format formats[] = {{{"--compat"}, {}},
                            {{"--no-checker", "--delete-originals"}, {"--no-checker"}},
                            {{"--strong", "--delete-originals"}, {}}};
  for (const auto& format : formats) {
    SCOPED_TRACE(format.encrypt.front());
    TempDir dir;
    const std::string root = dir / "names";
    const Tree original = makeNames(root);

    std::vector<std::string> encrypt{"encrypt", "--password-stdin"};
    encrypt.insert(encrypt.end(), format.encrypt.begin(), format.encrypt.end());
    encrypt.push_back(root);
    auto r = cli(encrypt, "pw\n");
    EXPECT_EQ(r.exitCode, 1) << r.err;
    expectRefusalsNamed(r);
    EXPECT_NE(r.err.find("encrypted 5 of 8 files; 3 not encrypted"), std::string::npos) << r.err;
    for (const auto& [name, shown] : kRefused) {
      EXPECT_EQ(readFile(root + "/" + name), "refused " + shown);
    }

    // Decrypting with --overwrite beside the kept originals (or in their
    // place) gives back every file with its own content.
    std::vector<std::string> decrypt{"decrypt", "--password-stdin", "--overwrite",
                                     "--delete-encrypted"};
    decrypt.insert(decrypt.end(), format.decrypt.begin(), format.decrypt.end());
    for (const auto& e : fs::directory_iterator(root)) {
      if (e.path().extension() == ".vlt") decrypt.push_back(e.path());
    }
    ASSERT_EQ(decrypt.size(), 4u + format.decrypt.size() + std::size(kKept));
    r = cli(decrypt, "pw\n");
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(snapshot(root), original);
  }
}

TEST(CliNames, ArchiveRefusesBeforeWritingAndKeepsOtherNamesExact) {
  TempDir dir;
  const Tree original = makeNames(dir / "all");

  auto r = cli({"archive", "create", dir / "all.arc", dir / "all/*"});
  EXPECT_EQ(r.exitCode, 1) << r.err;
  EXPECT_NE(r.err.find("not UTF-8"), std::string::npos) << r.err;
  EXPECT_FALSE(fs::exists(dir / "all.arc"));
  EXPECT_EQ(snapshot(dir / "all"), original);

  Tree kept;
  for (const auto& [name, content] : original) {
    if (!kRefused.contains(name)) kept[name] = content;
  }
  for (const auto& [name, shown] : kRefused) fs::remove(dir / "all/" + name);
  r = cli({"archive", "create", dir / "kept.arc", dir / "all/*"});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  r = cli({"archive", "extract", "--dest", dir / "out", "--full-path", dir / "kept.arc"});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(snapshot(dir / "out" + dir.path() + "all"), kept);
}

}  // namespace
}  // namespace vaultine::test
