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
                                {"F000001.vlt", "F000002.vlt"}},
                      FaultCase{"DiskStopsReading",
                                [](const TempDir&) { platform::testing::failReadsAfter(0); },
                                {"a", "b", "c"},
                                "Input/output error",
                                {"a", "b", "c"}}),
    [](const auto& info) { return std::string(info.param.title); });

}  // namespace
}  // namespace vaultine::test
