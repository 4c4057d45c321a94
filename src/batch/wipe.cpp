// The Delete command: every file of the selection is overwritten three
// times with pseudo-random blocks, flushed, renamed to a neutral name and
// deleted. Folders stay, emptied.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <optional>

#include "batch/batch_form.h"
#include "crypto/keystream_generator.h"
#include "platform/folder.h"
#include "platform/fs.h"
#include "platform/paths.h"

namespace vaultine::batch {
namespace {

constexpr std::size_t kWipeBlock = 4096;
constexpr int kWipePasses = 3;
// The block is written as this many copies per call: the same bytes on disk,
// far fewer system calls.
constexpr std::size_t kCopiesPerWrite = 256;

// The next 4096 draws of the shared generator, one byte each.
void FillRandomBlock(uint8_t* block) {
  auto& generator = crypto::sharedGenerator();
  for (std::size_t i = 0; i < kWipeBlock; ++i)
    block[i] = static_cast<uint8_t>(generator.Random(256));
}

// An open descriptor, closed on every path out.
class Descriptor {
 public:
  explicit Descriptor(int fd) : fd_(fd) {}
  ~Descriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  int get() const { return fd_; }
  bool close() {
    const int fd = fd_;
    fd_ = -1;
    return ::close(fd) == 0;
  }

 private:
  int fd_;
};

bool writeAll(int fd, const uint8_t* data, std::size_t size) {
  while (size > 0) {
    const ssize_t n = ::write(fd, data, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    data += n;
    size -= static_cast<std::size_t>(n);
  }
  return true;
}

// Overwrites and removes one file, the one the listing saw (`expected`,
// when known); the reason when it cannot.
std::optional<std::string> wipeOne(const std::string& path,
                                   const platform::FileIdentity& expected) {
  platform::Folder folder;
  if (!folder.open(platform::folderPart(path))) return folder.errorText();
  const std::string name = platform::namePart(path);
  // A link is not followed (its target is not in the work list); a pipe or
  // a device neither blocks the open nor is overwritten.
  Descriptor fd(
      ::openat(folder.fd(), name.c_str(), O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
  if (fd.get() < 0) {
    return errno == ELOOP ? std::string(platform::kSymbolicLink) : std::strerror(errno);
  }
  struct stat st {};
  if (::fstat(fd.get(), &st) != 0) return std::strerror(errno);
  if (!S_ISREG(st.st_mode)) return std::string(platform::kNotRegularFile);
  if (expected.known() && !(platform::identityOf(st) == expected)) {
    return std::string(platform::kChangedWhileRunning);
  }
  // The read-only attribute refuses the wipe, even for root.
  if ((st.st_mode & S_IWUSR) == 0) return std::string("it is read-only");
  // Its data also lives under its other names: overwriting would destroy it
  // there, deleting this name would not remove it.
  if (st.st_nlink > 1) {
    return "it has " + std::to_string(st.st_nlink - 1) +
           " other name(s) (hard links); wiping it would destroy the data under them too";
  }
  if (::flock(fd.get(), LOCK_EX | LOCK_NB) != 0) return std::string("it is in use");
  const int flags = ::fcntl(fd.get(), F_GETFL);
  if (flags < 0 || ::fcntl(fd.get(), F_SETFL, flags & ~O_NONBLOCK) != 0) {
    return std::strerror(errno);
  }
  const platform::FileIdentity identity = platform::identityOf(st);

  std::vector<uint8_t> buffer(kWipeBlock * kCopiesPerWrite);
  for (int pass = 0; pass < kWipePasses; ++pass) {
    FillRandomBlock(buffer.data());
    for (std::size_t copy = 1; copy < kCopiesPerWrite; ++copy) {
      std::memcpy(buffer.data() + copy * kWipeBlock, buffer.data(), kWipeBlock);
    }
    if (::fstat(fd.get(), &st) != 0 || ::lseek(fd.get(), 0, SEEK_SET) != 0) {
      return std::strerror(errno);
    }
    for (int64_t left = st.st_size; left > 0;) {
      const auto n =
          static_cast<std::size_t>(std::min<int64_t>(left, static_cast<int64_t>(buffer.size())));
      if (!writeAll(fd.get(), buffer.data(), n)) return std::strerror(errno ? errno : ENOSPC);
      left -= static_cast<int64_t>(n);
    }
    if (::fsync(fd.get()) != 0) return std::strerror(errno);
  }
  if (!fd.close()) return std::strerror(errno);

  // A neutral name nobody uses: never an existing file of that name. Both
  // steps name the entry in the folder that was opened, and the delete
  // removes the neutral name only while it is still the wiped file.
  for (int number = 7; number < 100000; ++number) {
    char neutral[16];
    std::snprintf(neutral, sizeof neutral, "jb.%03d", number);
    if (folder.hasEntry(neutral)) continue;
    std::string error;
    if (!folder.moveNoReplace(name, neutral, error)) {
      if (folder.hasEntry(neutral)) continue;  // taken meanwhile
      return error;
    }
    if (!folder.removeIfSame(neutral, identity, error)) return error;
    return std::nullopt;
  }
  return std::string("no free neutral name in its folder");
}

// File systems that write changed blocks to a new place (copy-on-write or
// log-structured): the overwrite lands beside the old data, which stays on
// the disk until the space is reused, and in every snapshot.
const char* copyOnWriteName(const std::string& path) {
  struct statfs fs {};
  if (::statfs(path.c_str(), &fs) != 0) return nullptr;
  switch (static_cast<unsigned long>(fs.f_type)) {
    case 0x9123683eUL:
      return "btrfs";
    case 0x2fc12fc1UL:
      return "ZFS";
    case 0xca451a4eUL:
      return "bcachefs";
    case 0xf2f52010UL:
      return "F2FS";
    case 0x3434UL:
      return "NILFS";
    default:
      return nullptr;
  }
}

// True when the block device under the file reports no spinning platter:
// a solid-state disk remaps overwritten blocks, so the old cells may keep
// the data. A partition has no queue/ of its own; its disk is one level up.
bool onSolidStateDisk(const std::string& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return false;
  const std::string device =
      "/sys/dev/block/" + std::to_string(major(st.st_dev)) + ":" + std::to_string(minor(st.st_dev));
  for (const char* queue : {"/queue/rotational", "/../queue/rotational"}) {
    std::ifstream in(device + queue);
    char rotational = 0;
    if (in >> rotational) return rotational == '0';
  }
  return false;
}

// One warning per kind of disk, not per file: a folder of thousands of files
// on one btrfs volume needs saying once.
std::string eraseWarning(const std::string& path) {
  if (const char* name = copyOnWriteName(path)) {
    return std::string("files on the ") + name +
           " file system are not reliably erased by overwriting: it writes the new bytes "
           "elsewhere, and old copies or snapshots may remain";
  }
  if (onSolidStateDisk(path)) {
    return "files on a solid-state disk are not reliably erased by overwriting: the disk may "
           "keep the old data in blocks it has set aside";
  }
  return {};
}

}  // namespace

void TBatchForm::WipeFile(const std::string& Path) {
  // Looked at before the file is gone; a warning never fails the wipe.
  std::string warning;
  try {
    warning = eraseWarningCheck_ ? eraseWarningCheck_(Path) : eraseWarning(Path);
  } catch (const std::exception&) {
  }
  std::optional<std::string> failure;
  try {
    failure = wipeOne(Path, listedIdentity(Path));
  } catch (const std::exception& e) {
    failure = e.what();
  }
  if (failure) {
    program_.WipeFailed = true;
    problems_.push_back({Path, "cannot wipe \"" + Path + "\": " + *failure});
    return;
  }
  ++doneCount_;
  doneFiles_.insert(Path);
  if (warning.empty()) return;
  for (const auto& known : warnings_) {
    if (known.reason == warning) return;
  }
  warnings_.push_back({Path, warning});
}

void TBatchForm::SE9Click() {
  if (refuseWhileRunning()) return;
  program_.StopRequested = false;
  if (ask("Be carefull, you will delete the selected files for ever\n\nYou will never be able to "
          "recover them, even with the special programs.\n\nContinue ?",
          platform::mb::kWarningYesNoDefNo) != platform::answer::kYes) {
    return;
  }
  BatchKind = 4;
  SkinListBox3.Items.clear();
  SkinButton3Click();
}

void TBatchForm::Button4Click() {
  if (ListBox1.Items.empty()) {
    ask("You must select at least one file or directory", platform::mb::kWarningOk);
    ResetFeedback();
    return;
  }
  La6.Caption = "Deleting files ...";
  startWorkList(static_cast<int>(ListBox1.Items.size()));
  SkinProgressBar1.Max = static_cast<int>(ListBox1.Items.size());
  program_.WipeFailed = false;
  startProblems();
  warnings_.clear();
  for (const std::string& file : copyInSlices(ListBox1.Items)) {
    if (ConfirmStop()) return stopBatch();
    WipeFile(file);
    ++SkinProgressBar1.Position;
  }
  SkinProgressBar1.Position = 0;
  La6.Caption.clear();
  SkinListBox3.Items.clear();
  ListBox1.Items.clear();
  program_.FoundFiles->Clear();
  ShowFileListPage();
  // Skipped entries are said after the outcome, never as files not wiped.
  const std::string skipped = skippedReport();
  const std::string skippedPart = skipped.empty() ? "" : "\n\n" + skipped;
  if (program_.WipeFailed || !problems_.empty()) {
    // The same names and reasons the command line prints follow the text.
    std::string text =
        "At least one file could no be deleted.\n\nMay be:\n\n  - The file is in use\n  - The "
        "disk is full or protected\n";
    for (const auto& p : problems_) text += "\n" + p.reason;
    ask(text + skippedPart, platform::mb::kWarningOk);
  } else {
    ask("Done with success" + skippedPart, platform::mb::kInformationOk);
  }
  // The files are gone from the folder, but maybe not from the disk.
  if (!warnings_.empty()) {
    std::string text = kEraseWarningText;
    for (const auto& w : warnings_) text += "\n- " + w.reason;
    ask(text, platform::mb::kWarningOk);
  }
}

}  // namespace vaultine::batch
