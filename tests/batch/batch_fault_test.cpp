// The encrypt batch when the files change under it after the listing: a
// file that vanishes, a disk that stops reading. The batch names each file
// it could not handle, goes on with the next one, deletes no original whose
// output is not complete and leaves no partial output behind.
#include "batch_fixture.h"
#include "platform/file.h"
#include "platform/fs.h"

namespace vaultine::test {
namespace {

struct FaultCase {
  const char* title;
  void (*fault)(const TempDir& dir);  // runs after the listing
  std::vector<std::string> failed;    // in the order they are reported
  const char* reason;
  std::set<std::string> left;  // the folder afterwards
};

class EncryptFault : public BatchTest, public ::testing::WithParamInterface<FaultCase> {
 protected:
  ~EncryptFault() override { platform::testing::clearFaults(); }
};

TEST_P(EncryptFault, ReportsTheFileAndKeepsItsOriginal) {
  const FaultCase& c = GetParam();
  for (const char* name : {"a", "b", "c"}) file(name, std::string(1000, 'x'));
  setDeleteOriginals(true);
  form.selected = {"a", "b", "c"};
  host.expect(kDeleteOriginals, kOk);
  host.expect(kRiskWarning, kYes);
  // The listing takes one call per file; the fourth comes before any file
  // is encrypted.
  host.duringMessages([&] { c.fault(dir); }, 4);
  std::string report = "These files could not be encrypted:\n";
  for (const auto& name : c.failed) report += "\nCannot read \"" + (dir / name) + "\": " + c.reason;
  host.expect(report, kOk);
  form.SE2Click();
  platform::testing::clearFaults();
  EXPECT_EQ(files(), c.left);
  for (const auto& name : c.failed) {
    if (platform::fileExists(dir / name)) {
      EXPECT_EQ(readFile(dir / name), std::string(1000, 'x'));
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    Table, EncryptFault,
    ::testing::Values(FaultCase{"FileVanishes",
                                [](const TempDir& dir) { std::filesystem::remove(dir / "b"); },
                                {"b"},
                                "No such file or directory",
                                // Names are given before any file runs:
                                // b's stays unused.
                                {"F000001.vlt", "F000003.vlt"}},
                      FaultCase{"DiskStopsReading",
                                [](const TempDir&) { platform::testing::failReadsAfter(0); },
                                {"a", "b", "c"},
                                "Input/output error",
                                {"a", "b", "c"}}),
    [](const auto& info) { return std::string(info.param.title); });

// A folder of the selection that cannot be listed (here: gone between its
// parent's listing and its own; as root a folder without permission would
// still open) is named before the work starts, and the rest is done.
TEST_F(BatchTest, AFolderThatCannotBeReadIsNamedAndTheRestIsEncrypted) {
  file("tree/a");
  file("tree/gone/b");
  file("tree/z/c");
  form.FindFile1.OnNewFolder = [&](shell::TFindFile&, const std::string& folder, bool&) {
    if (folder == dir / "tree/gone") std::filesystem::remove_all(folder);
  };
  form.selected = {"tree"};
  host.expect(kKeepOriginals, kOk, 49);
  host.expect(kRiskWarning, kYes, 52);
  host.expect("These folders could not be read; the files in them are left as they are:\n\n\"" +
                  dir / "tree/gone" + "\": No such file or directory",
              kOk, platform::mb::kWarningOk);
  host.expect("Done with success", kOk);
  form.SE2Click();
  EXPECT_EQ(files(), (std::set<std::string>{"tree/F000001.vlt", "tree/a", "tree/z/F000001.vlt",
                                            "tree/z/c"}));
}

}  // namespace
}  // namespace vaultine::test
