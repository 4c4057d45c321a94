// Listing a selection through the batch model against `find DIR -type f |
// sort -f` on the same tree: 100,000 files in 1,000 folders, the 1,000
// folders selected, no batch run afterwards (nothing is written). Goal: the
// model at most 1.5 times the shell pipeline.
// Usage: bench_listing [FOLDER] [FOLDERS] [FILES_PER_FOLDER]
// FOLDER defaults to /dev/shm when it has room, else the temporary folder.
#include <fcntl.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "batch/batch_form.h"

namespace {

using Clock = std::chrono::steady_clock;

double secondsSince(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

// The model with a fixed selection and no file-list page.
class ListingForm : public vaultine::batch::TBatchForm {
 public:
  using TBatchForm::TBatchForm;
  void ShowFileListPage() override {}
  std::vector<std::string> selection;

 protected:
  std::vector<std::string> selectedNames() override { return selection; }
};

bool hasRoom(const std::string& folder, unsigned long long files) {
  struct statvfs st {};
  if (::statvfs(folder.c_str(), &st) != 0) return false;
  const unsigned long long bytes = static_cast<unsigned long long>(st.f_bavail) * st.f_frsize;
  return st.f_favail > files + 10000 && bytes > files * 4096ULL + (256ULL << 20);
}

}  // namespace

int main(int argc, char** argv) {
  const long folders = argc > 2 ? std::atol(argv[2]) : 1000;
  const long perFolder = argc > 3 ? std::atol(argv[3]) : 100;
  const auto total = static_cast<unsigned long long>(folders * perFolder);
  std::string base = argc > 1 ? argv[1] : "/dev/shm";
  if (argc <= 1 && !hasRoom(base, total)) base = std::filesystem::temp_directory_path().string();
  const std::string root = base + "/vaultine-bench-listing-" + std::to_string(::getpid());

  // Names that sort differently with and without case.
  std::vector<std::string> selection;
  for (long d = 0; d < folders; ++d) {
    char folder[32];
    std::snprintf(folder, sizeof folder, "%s%04ld", d % 2 ? "Dir " : "dir ", d);
    const std::string path = root + "/" + folder;
    std::filesystem::create_directories(path);
    selection.push_back(folder);
    for (long f = 0; f < perFolder; ++f) {
      char name[32];
      std::snprintf(name, sizeof name, "/%s%05ld.txt", f % 3 ? "note " : "Note ", f);
      const int fd = ::open((path + name).c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
      if (fd < 0) {
        std::perror("create");
        return 2;
      }
      ::close(fd);
    }
  }

  const std::string pipeline = "find '" + root + "' -type f | sort -f > /dev/null";
  vaultine::platform::QueueHost host;
  vaultine::batch::ProgramState program;
  ListingForm form(host, program, "/nonexistent/vaultine");
  form.CurrentFolder = root + "/";
  form.selection = selection;
  form.BatchKind = 0;  // list only

  double bestFind = 1e30, bestModel = 1e30;
  std::size_t listed = 0;
  if (std::system(pipeline.c_str()) != 0) return 2;  // warm the folder cache for both
  for (int trial = 0; trial < 3; ++trial) {
    auto start = Clock::now();
    if (std::system(pipeline.c_str()) != 0) return 2;
    bestFind = std::min(bestFind, secondsSince(start));

    start = Clock::now();
    form.SkinListBox3.Items.clear();
    form.SkinButton3Click();
    bestModel = std::min(bestModel, secondsSince(start));
    listed = form.ListBox1.Items.size();
  }
  std::filesystem::remove_all(root);

  if (listed != total) {
    std::fprintf(stderr, "the model listed %zu files of %llu\n", listed, total);
    return 1;
  }
  std::printf("listing %llu files in %ld folders (%s)\n", total, folders, base.c_str());
  std::printf("  find | sort -f   %8.1f ms\n", bestFind * 1000);
  std::printf("  model listing    %8.1f ms\n", bestModel * 1000);
  std::printf("  ratio            %8.2f   (goal: at most 1.5)\n", bestModel / bestFind);
  return 0;
}
