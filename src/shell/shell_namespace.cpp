// The Linux namespace: special folders from the XDG base and user
// directories, drives from the mount table, entries read with the file
// search's attribute rules.
#include "shell/shell_namespace.h"

#include <dirent.h>
#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <fstream>
#include <iterator>
#include <mutex>
#include <set>
#include <sstream>
#include <system_error>
#include <thread>

#include "platform/fs.h"
#include "shell/search_rec.h"

namespace vaultine::shell {
namespace {

constexpr std::size_t kMaxPath = 4096;  // PATH_MAX: longer texts are no path

// An empty path stays empty, so callers can still test for it; folders and drive points are
// compared in this trailing-slash form.
std::string withSlash(std::string path) {
  if (!path.empty() && path.back() != '/') path.push_back('/');
  return path;
}

// Strips every trailing slash but keeps the root: "///" becomes "/" and "/media/usb/" becomes
// "/media/usb".
std::string withoutSlash(std::string path) {
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  return path;
}

// An unset or relative value falls back, so a relative XDG setting never becomes a base folder.
std::string envOr(const char* name, const std::string& fallback) {
  const char* value = std::getenv(name);
  return (value != nullptr && value[0] == '/') ? std::string(value) : fallback;
}

// Uses $HOME only when absolute, then the password entry of the real user id, and ends at "/" when
// both fail, so the result is never empty.
std::string homeFolder() {
  if (const char* home = std::getenv("HOME"); home != nullptr && home[0] == '/') return home;
  if (const passwd* pw = ::getpwuid(::getuid()); pw != nullptr && pw->pw_dir != nullptr) {
    return pw->pw_dir;
  }
  return "/";
}

std::string dataHome() { return envOr("XDG_DATA_HOME", homeFolder() + "/.local/share"); }
std::string configHome() { return envOr("XDG_CONFIG_HOME", homeFolder() + "/.config"); }
std::string cacheHome() { return envOr("XDG_CACHE_HOME", homeFolder() + "/.cache"); }

// A folder of user-dirs.dirs (XDG_<key>_DIR="$HOME/..." or an absolute path).
std::string xdgUserDir(const std::string& key, const std::string& fallback) {
  // A missing or unreadable file gives no lines, and the fallback is returned.
  std::ifstream in(configHome() + "/user-dirs.dirs");
  const std::string prefix = "XDG_" + key + "_DIR=";
  std::string line;
  while (std::getline(in, line)) {
    if (line.compare(0, prefix.size(), prefix) != 0) continue;
    std::string value = line.substr(prefix.size());
    if (value.size() >= 2 && value.front() == '"' && value.back() == '"') {
      value = value.substr(1, value.size() - 2);
    }
    // "$HOME/Desktop" becomes the home folder plus "/Desktop"; a value that is neither this nor
    // absolute is ignored, and the scan goes on to later lines.
    if (value.compare(0, 5, "$HOME") == 0) return homeFolder() + value.substr(5);
    if (!value.empty() && value.front() == '/') return value;
  }
  return fallback;
}

std::string existingFolder(const std::string& path) {
  // An existing directory comes back in trailing-slash form; anything else becomes the empty
  // string that callers read as "no such folder".
  return (!path.empty() && platform::isDirectory(path)) ? withSlash(path) : std::string();
}

// "\040" and friends in the mount table.
std::string unescapeMount(const std::string& text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    // A backslash and three octal digits, as in "my\040disk", become one byte, here 32, a space.
    if (text[i] == '\\' && i + 3 < text.size()) {
      const std::string digits = text.substr(i + 1, 3);
      if (std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '7'; })) {
        out.push_back(static_cast<char>(std::stoi(digits, nullptr, 8)));
        i += 3;
        continue;
      }
    }
    out.push_back(text[i]);
  }
  return out;
}

bool isNetworkType(const std::string& type) {
  static const std::set<std::string> kTypes = {
      "nfs", "nfs4", "cifs",  "smb3",        "smbfs", "sshfs",     "fuse.sshfs",    "ncpfs",
      "afs", "9p",   "davfs", "fuse.davfs2", "ceph",  "glusterfs", "fuse.glusterfs"};
  return kTypes.count(type) != 0;
}

struct Mount {
  std::string point;  // ends in "/"
  std::string type;
};

// The first three whitespace-separated fields are device, mount point and type; shorter lines are
// skipped.
std::vector<Mount> readMounts() {
  std::vector<Mount> mounts;
  std::ifstream in("/proc/self/mounts");
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream fields(line);
    std::string device, point, type;
    if (!(fields >> device >> point >> type)) continue;
    mounts.push_back({withSlash(unescapeMount(point)), type});
  }
  return mounts;
}

// Plain prefix tests: "/mnt/" matches "/mnt/usb/" but not "/mntx/".
bool underRemovableRoot(const std::string& point) {
  return point.compare(0, 7, "/media/") == 0 || point.compare(0, 11, "/run/media/") == 0 ||
         point.compare(0, 5, "/mnt/") == 0;
}

struct Drives {
  std::vector<std::string> computer;
  std::vector<std::string> network;
  bool isDrive(const std::string& folder) const {
    return std::find(computer.begin(), computer.end(), folder) != computer.end() ||
           std::find(network.begin(), network.end(), folder) != network.end();
  }
  bool isNetwork(const std::string& folder) const {
    return std::find(network.begin(), network.end(), folder) != network.end();
  }
};

Drives readDrives() {
  Drives drives;
  // "/" goes first and the later sort starts past it, so the root always leads Computer.
  drives.computer.push_back("/");
  for (const Mount& m : readMounts()) {
    if (m.point == "/") continue;
    std::vector<std::string>& list = isNetworkType(m.type) ? drives.network : drives.computer;
    // Local mounts outside /media, /run/media and /mnt are left out; network mounts are kept
    // wherever they are mounted.
    if (&list == &drives.computer && !underRemovableRoot(m.point)) continue;
    // A point mounted more than once is listed once.
    if (std::find(list.begin(), list.end(), m.point) == list.end()) list.push_back(m.point);
  }
  // Sorted with compareNames, so drives appear in the same case-insensitive order as the file
  // list.
  std::sort(drives.computer.begin() + 1, drives.computer.end(),
            [](const std::string& a, const std::string& b) { return compareNames(a, b) < 0; });
  std::sort(drives.network.begin(), drives.network.end(),
            [](const std::string& a, const std::string& b) { return compareNames(a, b) < 0; });
  return drives;
}

char foldAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

std::string extensionOf(const std::string& name) {
  const auto dot = name.rfind('.');
  // No extension for names without a dot, with only a leading dot (".bashrc") or ending in a dot
  // ("a."); "a.tar.gz" gives "gz".
  if (dot == std::string::npos || dot == 0 || dot + 1 == name.size()) return {};
  return name.substr(dot + 1);
}

ShellItem virtualItem(ItemKind kind) {
  ShellItem item;
  item.id = {kind, ""};
  item.folder = true;
  item.hasSubfolders = true;
  item.typeName = "System Folder";
  switch (kind) {
    case ItemKind::Desktop:
      item.displayName = "Desktop";
      item.special = SF_DESKTOP;
      item.icon = IconKind::Desktop;
      break;
    case ItemKind::Computer:
      item.displayName = "Computer";
      item.special = SF_DRIVES;
      item.icon = IconKind::Computer;
      break;
    default:
      item.displayName = "Network";
      item.special = SF_NETWORK;
      item.icon = IconKind::Network;
      break;
  }
  item.name = item.displayName;
  return item;
}

// Stops at the first subfolder, so only a folder without any is read to its end; an unreadable
// folder counts as having none.
bool hasSubfolder(const std::string& folder) {
  DIR* dir = ::opendir(folder.c_str());
  if (dir == nullptr) return false;
  bool found = false;
  while (!found) {
    dirent* e = ::readdir(dir);
    if (e == nullptr) break;
    if (std::strcmp(e->d_name, ".") == 0 || std::strcmp(e->d_name, "..") == 0) continue;
    if (e->d_type == DT_DIR) {
      found = true;
    } else if (e->d_type == DT_UNKNOWN || e->d_type == DT_LNK) {
      struct stat st {};
      found = ::fstatat(::dirfd(dir), e->d_name, &st, 0) == 0 && S_ISDIR(st.st_mode);
    }
  }
  ::closedir(dir);
  return found;
}

// Sets each folder's expand mark. A folder of only files is read whole to
// learn that it has no subfolder, so a hundred folders of a thousand files
// each are a hundred thousand entries: the folders are shared out among the
// processors, each item written by one worker only.
void probeSubfolderMarks(std::vector<ShellItem>& items) {
  std::vector<ShellItem*> folders;
  for (ShellItem& item : items) {
    if (item.folder && item.id.kind == ItemKind::Folder) folders.push_back(&item);
  }
  std::atomic<std::size_t> next{0};
  // Each worker takes the next unclaimed index from the atomic counter until the list runs out, so
  // each folder is probed once and no two threads write the same item.
  const auto probe = [&folders, &next] {
    for (std::size_t k = next++; k < folders.size(); k = next++) {
      folders[k]->hasSubfolders = hasSubfolder(folders[k]->id.path);
    }
  };
  constexpr std::size_t kFoldersPerWorker = 16;
  // hardware_concurrency may report 0, hence the floor of 1; 100 folders give at most 100 / 16 + 1
  // = 7 workers, this thread included, and fewer than 16 use this thread alone.
  const std::size_t workers = std::min<std::size_t>(
      std::max(1U, std::thread::hardware_concurrency()), folders.size() / kFoldersPerWorker + 1);
  // The jthreads join when helpers goes out of scope, after this thread's own probe, so every mark
  // is set on return; items is not resized meanwhile, which keeps the pointers valid.
  std::vector<std::jthread> helpers;
  try {
    for (std::size_t w = 1; w < workers; ++w) helpers.emplace_back(probe);
  } catch (const std::system_error&) {
    // No thread to spare: this thread probes the rest.
  }
  probe();
}

// Fills a file-system item from a search record of `folder` + `name`.
ShellItem fromRecord(const std::string& folder, const std::string& name, const TSearchRec& rec,
                     bool isLink, const Drives& drives) {
  ShellItem item;
  const bool isDir = (rec.attr & fa::kDirectory) != 0;
  // A folder's path gets a trailing "/" so it can be matched against the drive lists: "/media/"
  // plus "usb" gives "/media/usb/".
  const std::string path = folder + name + (isDir ? "/" : "");
  item.id = {isDir ? (drives.isDrive(path) ? ItemKind::Drive : ItemKind::Folder) : ItemKind::File,
             path};
  item.name = item.id.kind == ItemKind::Drive ? path : name;
  item.displayName = name;
  item.folder = isDir;
  item.link = isLink;
  item.hidden = (rec.attr & fa::kHidden) != 0;
  item.readOnly = (rec.attr & fa::kReadOnly) != 0;
  item.size = isDir ? 0 : rec.findData().fileSize;
  item.lastWrite = rec.findData().lastWriteTime;
  if (item.id.kind == ItemKind::Drive) {
    item.typeName = drives.isNetwork(path) ? "Network Drive" : "Removable Disk";
    item.icon = IconKind::RemovableDrive;
    item.hasSubfolders = true;
  } else if (isDir) {
    item.typeName = isLink ? "Link to Folder" : "Folder";
    item.icon = isLink ? IconKind::FolderLink : IconKind::Folder;
  } else {
    const std::string ext = extensionOf(name);
    std::string upper = ext;
    // Upper-cased byte by byte, so "x.vlt" and "x.VLT" both match, and "a.txt" is shown as a "TXT
    // File".
    for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    if (upper == "VLT") {
      item.typeName = "Vaultine encrypted file";
      item.icon = IconKind::Encrypted;
    } else {
      item.typeName = upper.empty() ? "File" : upper + " File";
      item.icon = isLink ? IconKind::FileLink : IconKind::File;
    }
  }
  return item;
}

std::optional<ShellItem> readEntry(int dirFd, const std::string& folder, const std::string& name,
                                   const Drives& drives) {
  TSearchRec rec;
  // An entry the search record cannot read, such as one removed meanwhile, gives no item.
  if (!readSearchRec(dirFd, folder, name, rec)) return std::nullopt;
  struct stat st {};
  // Examined without following links, so isLink is set only for the link itself; a failed call
  // leaves it false.
  const bool isLink =
      ::fstatat(dirFd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(st.st_mode);
  return fromRecord(folder, name, rec, isLink, drives);
}

// Starts from the mount point's own directory entry when it can be read, then forces the drive
// identity and flags on top of it.
ShellItem driveItem(const std::string& point, const Drives& drives) {
  ShellItem item;
  if (point != "/") {
    // For "/media/usb/" the trimmed form "/media/usb" has its last slash at index 6, so parent is
    // "/media/" and name "usb".
    const std::string parent = point.substr(0, withoutSlash(point).rfind('/') + 1);
    const std::string name = withoutSlash(point).substr(parent.size());
    const int fd = ::open(parent.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
      auto described = readEntry(fd, parent, name, drives);
      ::close(fd);
      if (described) item = *described;
    }
  }
  item.id = {ItemKind::Drive, point};
  item.name = point;
  item.folder = true;
  item.hasSubfolders = true;
  if (point == "/") {
    item.displayName = "File System";
    item.typeName = "Local Disk";
    item.icon = IconKind::Drive;
  } else if (item.displayName.empty()) {
    item.displayName = withoutSlash(point).substr(withoutSlash(point).rfind('/') + 1);
    item.typeName = drives.isNetwork(point) ? "Network Drive" : "Removable Disk";
    item.icon = IconKind::RemovableDrive;
  }
  return item;
}

std::optional<ShellItem> describeFileSystem(const std::string& rawPath, const Drives& drives) {
  if (rawPath.empty() || rawPath.front() != '/' || rawPath.size() > kMaxPath) return std::nullopt;
  const std::string path = withoutSlash(rawPath);
  // withoutSlash leaves the root as "/", and drives are matched in trailing-slash form; a drive
  // point that is not a directory gives no item.
  if (path == "/" || drives.isDrive(withSlash(path))) {
    if (!platform::isDirectory(path)) return std::nullopt;
    return driveItem(withSlash(path), drives);
  }
  // "/home/a/x.txt" splits into folder "/home/a/" and name "x.txt"; the parent is opened so the
  // entry is read relative to it.
  const std::string folder = path.substr(0, path.rfind('/') + 1);
  const std::string name = path.substr(folder.size());
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  auto item = readEntry(fd, folder, name, drives);
  ::close(fd);
  return item;
}

// Only Home and Trash get a new name and icon; other roots just record which special folder the
// item is.
ShellItem withSpecial(ShellItem item, TShellRoot root) {
  item.special = root;
  if (root == SF_PERSONAL) {
    item.displayName = "Home";
    item.icon = IconKind::Home;
  } else if (root == SF_BITBUCKET) {
    item.displayName = "Trash";
    item.icon = IconKind::Trash;
  }
  return item;
}

}  // namespace

std::string homeFolderPath() { return homeFolder(); }
std::string xdgDataHome() { return dataHome(); }

// IconKind::File and any unlisted value fall through to the generic document icon.
const char* iconName(IconKind kind) {
  switch (kind) {
    case IconKind::Desktop:
      return "user-desktop";
    case IconKind::Computer:
      return "computer";
    case IconKind::Network:
      return "network-workgroup";
    case IconKind::Drive:
      return "drive-harddisk";
    case IconKind::RemovableDrive:
      return "drive-removable-media";
    case IconKind::Home:
      return "user-home";
    case IconKind::Trash:
      return "user-trash";
    case IconKind::Folder:
      return "folder";
    case IconKind::FolderLink:
      return "folder-remote";
    case IconKind::FileLink:
      return "emblem-symbolic-link";
    case IconKind::Encrypted:
      return "application-x-vaultine";
    case IconKind::File:
      break;
  }
  return "text-x-generic";
}

// A path is returned, with a trailing "/", only when the folder exists now; otherwise, and for
// unmapped roots, the result is empty.
std::string specialFolderPath(TShellRoot root) {
  switch (root) {
    case SF_BITBUCKET:
      return existingFolder(dataHome() + "/Trash/files");
    case SF_DESKTOPDIRECTORY:
      return existingFolder(xdgUserDir("DESKTOP", homeFolder() + "/Desktop"));
    case SF_FONTS:
      return existingFolder(dataHome() + "/fonts");
    case SF_PERSONAL:
      return existingFolder(homeFolder());
    case SF_PROGRAMS:
    case SF_STARTMENU:
      return existingFolder(dataHome() + "/applications");
    case SF_STARTUP:
      return existingFolder(configHome() + "/autostart");
    case SF_TEMPLATES:
      return existingFolder(xdgUserDir("TEMPLATES", homeFolder() + "/Templates"));
    case SF_COMMON_STARTMENU:
      return existingFolder("/usr/share/applications");
    case SF_COMMON_STARTUP:
      return existingFolder("/etc/xdg/autostart");
    case SF_APPDATA:
      return existingFolder(configHome());
    case SF_INTERNET_CACHE:
      return existingFolder(cacheHome());
    default:
      return {};
  }
}

// Desktop, Computer and the two network roots need no file-system lookup; every other root needs
// an existing folder that describePath can read.
std::optional<ShellItem> specialFolderItem(TShellRoot root) {
  switch (root) {
    case SF_DESKTOP:
      return virtualItem(ItemKind::Desktop);
    case SF_DRIVES:
      return virtualItem(ItemKind::Computer);
    case SF_NETHOOD:
    case SF_NETWORK:
      return virtualItem(ItemKind::Network);
    default:
      break;
  }
  const std::string path = specialFolderPath(root);
  if (path.empty()) return std::nullopt;
  auto item = describePath(path);
  if (!item) return std::nullopt;
  return withSpecial(*item, root);
}

std::optional<ShellItem> describePath(const std::string& path) {
  // The mount table is reread on every call, so new mounts are recognised at once.
  return describeFileSystem(path, readDrives());
}

std::optional<ShellItem> describe(const ShellItemId& id) {
  if (id.kind == ItemKind::Desktop || id.kind == ItemKind::Computer ||
      id.kind == ItemKind::Network) {
    return virtualItem(id.kind);
  }
  return describePath(id.path);
}

std::vector<ShellItem> enumerate(const ShellItemId& folder, bool probeSubfolders) {
  const Drives drives = readDrives();
  std::vector<ShellItem> items;
  switch (folder.kind) {
    case ItemKind::Desktop: {
      // Fixed items are numbered from 0 in the order added; the desktop folder's entries keep
      // fixedOrder -1 and so sort after them.
      int order = 0;
      auto add = [&](std::optional<ShellItem> item) {
        if (!item) return;
        item->fixedOrder = order++;
        // Home and Trash show an expand button only when they hold folders.
        if (probeSubfolders && item->folder && item->id.kind == ItemKind::Folder) {
          item->hasSubfolders = hasSubfolder(item->id.path);
        }
        items.push_back(*item);
      };
      add(specialFolderItem(SF_PERSONAL));
      add(virtualItem(ItemKind::Computer));
      add(virtualItem(ItemKind::Network));
      add(specialFolderItem(SF_BITBUCKET));
      const std::string desktop = specialFolderPath(SF_DESKTOPDIRECTORY);
      // When the desktop folder is the home folder itself, its entries are not added, which would
      // otherwise repeat Home's contents on the Desktop.
      if (!desktop.empty() && desktop != withSlash(homeFolder())) {
        try {
          for (ShellItem& item : enumerate({ItemKind::Folder, desktop}, probeSubfolders)) {
            items.push_back(item);
          }
        } catch (const EShellError&) {
          // An unreadable desktop folder only leaves its entries out.
        }
      }
      return items;
    }
    case ItemKind::Computer:
      for (const std::string& point : drives.computer) {
        items.push_back(driveItem(point, drives));
        // Numbered from 1 after each push, so drives keep the order readDrives gave them.
        items.back().fixedOrder = static_cast<int>(items.size());
      }
      return items;
    case ItemKind::Network:
      for (const std::string& point : drives.network) {
        items.push_back(driveItem(point, drives));
        items.back().fixedOrder = static_cast<int>(items.size());
      }
      return items;
    case ItemKind::File:
      throw EShellError("Not a folder: " + folder.path);
    default:
      break;
  }
  // Drive and Folder kinds are read here; the trailing "/" lets entry paths be built by plain
  // concatenation.
  const std::string path = withSlash(folder.path);
  DIR* dir = ::opendir(path.c_str());
  if (dir == nullptr) throw EShellError("Cannot Find Folder: " + path);
  while (dirent* e = ::readdir(dir)) {
    const std::string name = e->d_name;
    if (name == "." || name == "..") continue;
    // Entries that vanish or cannot be read after readdir are skipped without failing the listing.
    if (auto item = readEntry(::dirfd(dir), path, name, drives)) {
      items.push_back(std::move(*item));
    }
  }
  ::closedir(dir);
  // Probing runs only after the listing is complete, so items no longer grows while workers hold
  // pointers into it.
  if (probeSubfolders) probeSubfolderMarks(items);
  return items;
}

// path, drives, dir and dirFd are set before the lister starts; names, listed and total change
// only under mutex; ready and done belong to the caller's thread.
struct FolderReader::State {
  struct CloseDir {
    void operator()(DIR* dir) const { ::closedir(dir); }
  };
  std::string path;
  Drives drives;
  std::unique_ptr<DIR, CloseDir> dir;
  int dirFd = -1;  // the open folder, for describing its entries
  // The names the lister found and not yet taken; `listed` once it is done.
  std::mutex mutex;
  std::condition_variable found;
  std::deque<std::string> names;
  bool listed = false;
  // Set together with listed by the lister, or at once for virtual folders; size() reads it under
  // the lock.
  std::optional<std::size_t> total;
  // The children of a virtual folder, read at once (there are few).
  std::vector<ShellItem> ready;
  // Set once the lister has finished and the queue is drained, so later calls return false without
  // waiting.
  bool done = false;
  // Lists the names on its own thread: in a folder of many thousand
  // entries that alone takes longer than the window may stand still.
  // Last, so that it stops before the rest goes.
  std::jthread lister;
};

FolderReader::FolderReader(const ShellItemId& folder) : state_(std::make_unique<State>()) {
  switch (folder.kind) {
    case ItemKind::Desktop:
    case ItemKind::Computer:
    case ItemKind::Network:
    case ItemKind::File:
      // Virtual folders are listed in full here; a File id makes enumerate throw EShellError, so
      // construction fails as for an unreadable folder.
      state_->ready = enumerate(folder);
      state_->total = state_->ready.size();
      return;
    default:
      break;
  }
  state_->path = withSlash(folder.path);
  state_->drives = readDrives();
  // Opening before the thread starts makes an unreadable folder throw from the constructor.
  state_->dir.reset(::opendir(state_->path.c_str()));
  if (!state_->dir) throw EShellError("Cannot Find Folder: " + state_->path);
  state_->dirFd = ::dirfd(state_->dir.get());
  // The raw State pointer stays valid for the thread's life because the lister is joined while
  // State is destroyed.
  state_->lister = std::jthread([state = state_.get()](const std::stop_token& stop) {
    std::vector<std::string> batch;
    std::size_t count = 0;
    // Moves the batch into the shared queue under the lock and wakes read(); the final call also
    // publishes listed and the total.
    auto hand = [&](bool last) {
      const std::lock_guard lock(state->mutex);
      for (std::string& name : batch) state->names.push_back(std::move(name));
      batch.clear();
      if (last) {
        state->listed = true;
        state->total = count;
      }
      state->found.notify_all();
    };
    // The stop request sent by the jthread's destructor ends the scan early; the final hand still
    // runs, so listed is set and no waiter stays blocked.
    while (!stop.stop_requested()) {
      const dirent* e = ::readdir(state->dir.get());
      if (e == nullptr) break;
      const std::string_view name = e->d_name;
      if (name == "." || name == "..") continue;
      batch.emplace_back(name);
      ++count;
      // Names pass on 256 at a time, so read() can start describing entries long before the folder
      // is fully listed, and the lock is taken rarely.
      if (batch.size() == 256) hand(false);
    }
    hand(true);
  });
}

FolderReader::~FolderReader() = default;

std::optional<std::size_t> FolderReader::size() const {
  const std::lock_guard lock(state_->mutex);
  return state_->total;
}

bool FolderReader::read(std::vector<ShellItem>& out, std::size_t count) {
  State& state = *state_;
  // Without an open folder the reader is a virtual one: all prepared items are handed out at once,
  // whatever count is.
  if (!state.dir) {
    std::move(state.ready.begin(), state.ready.end(), std::back_inserter(out));
    state.ready.clear();
    return false;
  }
  if (state.done) return false;
  std::vector<std::string> names;
  {
    std::unique_lock lock(state.mutex);
    // Waits while names may still come; an empty folder returns with no items once listing ends.
    state.found.wait(lock, [&state] { return !state.names.empty() || state.listed; });
    while (names.size() < count && !state.names.empty()) {
      names.push_back(std::move(state.names.front()));
      state.names.pop_front();
    }
    // Decided under the lock from the queue as this call left it, so the last names come with the
    // false result.
    state.done = state.listed && state.names.empty();
  }
  // Entries are described after the lock is released, so the lister keeps reading during the
  // slower per-entry work.
  for (const std::string& name : names) {
    // An entry gone since its name was listed is left out.
    if (auto item = readEntry(state.dirFd, state.path, name, state.drives)) {
      out.push_back(std::move(*item));
    }
  }
  return !state.done;
}

std::vector<ShellItemId> parseDisplayName(const std::string& rawPath) {
  if (rawPath.empty() || rawPath.front() != '/' || rawPath.size() > kMaxPath) return {};
  const Drives drives = readDrives();
  // Dot segments and doubled slashes do not name other items.
  std::vector<std::string> parts;
  std::size_t start = 1;
  // Splits on "/", dropping empty and "." parts; ".." removes the previous part: "/home/a/../b//c"
  // gives home, b, c, and ".." at the root is ignored.
  while (start <= rawPath.size()) {
    std::size_t end = rawPath.find('/', start);
    if (end == std::string::npos) end = rawPath.size();
    const std::string part = rawPath.substr(start, end - start);
    if (part == "..") {
      if (!parts.empty()) parts.pop_back();
    } else if (!part.empty() && part != ".") {
      parts.push_back(part);
    }
    start = end + 1;
  }
  // Each entry is the path up to that part, ending in "/": "/", "/home/", "/home/b/",
  // "/home/b/c/".
  std::vector<std::string> folders{"/"};
  for (const std::string& part : parts) folders.push_back(folders.back() + part + "/");
  // The deepest drive that holds the path.
  std::size_t driveIndex = 0;
  // The last match wins, so a mount inside another ("/media/usb/" inside "/") is the drive; index
  // 0, the root, is the default.
  for (std::size_t i = 0; i < folders.size(); ++i) {
    if (drives.isDrive(folders[i])) driveIndex = i;
  }
  std::vector<ShellItemId> chain{{ItemKind::Desktop, ""}};
  chain.push_back(
      {drives.isNetwork(folders[driveIndex]) ? ItemKind::Network : ItemKind::Computer, ""});
  chain.push_back({ItemKind::Drive, folders[driveIndex]});
  for (std::size_t i = driveIndex + 1; i < folders.size(); ++i) {
    const bool last = i + 1 == folders.size();
    // Parts before the last are folders; the last is one when the input ended in "/" or a
    // directory exists there, otherwise it becomes a File id without the slash.
    const bool isFolder = !last || rawPath.back() == '/' || platform::isDirectory(folders[i]);
    if (isFolder) {
      chain.push_back(
          {drives.isDrive(folders[i]) ? ItemKind::Drive : ItemKind::Folder, folders[i]});
    } else {
      chain.push_back({ItemKind::File, withoutSlash(folders[i])});
    }
  }
  return chain;
}

std::vector<ShellItemId> absoluteChain(const ShellItemId& id) {
  switch (id.kind) {
    case ItemKind::Desktop:
      return {id};
    case ItemKind::Computer:
    case ItemKind::Network:
      return {{ItemKind::Desktop, ""}, id};
    default:
      return parseDisplayName(id.path);
  }
}

std::optional<ShellItemId> parentOf(const ShellItemId& id) {
  switch (id.kind) {
    case ItemKind::Desktop:
      return std::nullopt;
    case ItemKind::Computer:
    case ItemKind::Network:
      return ShellItemId{ItemKind::Desktop, ""};
    default:
      break;
  }
  // The entry before the item's own in its chain: Computer for the drive "/", the drive "/" for
  // "/home/".
  const auto chain = parseDisplayName(id.path);
  if (chain.size() < 2) return std::nullopt;
  return chain[chain.size() - 2];
}

std::vector<std::string> computerDrives() { return readDrives().computer; }
std::vector<std::string> networkDrives() { return readDrives().network; }

std::vector<std::string> splitFilter(std::string_view filter) {
  // An empty filter becomes the single mask "*".
  if (filter.empty()) filter = "*;";
  std::vector<std::string> masks;
  std::size_t start = 0;
  // The part after the last ";" is read too; "*.txt; *.doc" gives two trimmed masks, and ";;"
  // yields none, so no name would match.
  while (start <= filter.size()) {
    std::size_t end = filter.find(';', start);
    if (end == std::string_view::npos) end = filter.size();
    std::string mask(filter.substr(start, end - start));
    const auto first = mask.find_first_not_of(' ');
    mask = first == std::string::npos ? std::string() : mask.substr(first);
    while (!mask.empty() && mask.back() == ' ') mask.pop_back();
    if (!mask.empty()) masks.push_back(mask);
    start = end + 1;
  }
  return masks;
}

bool matchesDisplayMask(std::string_view name, std::string_view mask) {
  if (mask == "*") return true;
  if (name.empty()) return mask.empty();
  // Classic wildcard walk with one back-tracking point for the last "*".
  std::size_t n = 0, m = 0, starMask = std::string_view::npos, starName = 0;
  while (n < name.size()) {
    // A star records its place and the name's; a later mismatch resumes just after it with the
    // name one byte further on, so the star absorbs one more character.
    if (m < mask.size() && mask[m] == '*') {
      starMask = m++;
      starName = n;
    } else if (m < mask.size() && (mask[m] == '?' || foldAscii(mask[m]) == foldAscii(name[n]))) {
      ++m;
      ++n;
    } else if (starMask != std::string_view::npos) {
      m = starMask + 1;
      n = ++starName;
    } else {
      return false;
    }
  }
  while (m < mask.size() && mask[m] == '*') ++m;
  return m == mask.size();
}

bool matchesAnyMask(std::string_view name, const std::vector<std::string>& masks) {
  return std::any_of(masks.begin(), masks.end(),
                     [&](const std::string& mask) { return matchesDisplayMask(name, mask); });
}

int compareNames(std::string_view a, std::string_view b) {
  // Folded copies make the comparison ignore ASCII case; the current locale's collation orders
  // them.
  std::string fa(a), fb(b);
  for (char& c : fa) c = foldAscii(c);
  for (char& c : fb) c = foldAscii(c);
  int order = std::strcoll(fa.c_str(), fb.c_str());
  // Bytes break ties so distinct names never compare equal: "Apple" and "apple" fold alike, and
  // 'A' (65) before 'a' (97) puts "Apple" first.
  if (order == 0) order = a.compare(b);
  return order < 0 ? -1 : (order > 0 ? 1 : 0);
}

std::string nameSortKey(std::string_view name) {
  std::string folded(name);
  for (char& c : folded) c = foldAscii(c);
  // strxfrm's keys compare with strcmp as the names do with strcoll.
  std::string key(folded.size() * 4 + 1, '\0');
  std::size_t length = std::strxfrm(key.data(), folded.c_str(), key.size());
  // A too-small buffer leaves its contents undefined, so the key is rebuilt at exactly the
  // reported length plus one.
  if (length >= key.size()) {
    key.assign(length + 1, '\0');
    length = std::strxfrm(key.data(), folded.c_str(), key.size());
  }
  key.resize(length);
  return key;
}

bool displayBefore(const ShellItem& a, const ShellItem& b) {
  const bool fixedA = a.fixedOrder >= 0, fixedB = b.fixedOrder >= 0;
  if (fixedA != fixedB) return fixedA;
  if (fixedA) return a.fixedOrder < b.fixedOrder;
  if (a.folder != b.folder) return a.folder;
  return compareNames(a.displayName, b.displayName) < 0;
}

std::string sizeText(const ShellItem& item) {
  if (item.folder) return {};
  // Rounds to the nearest kilobyte: 1536 bytes give (1536 + 512) / 1024 = 2; a nonzero file under
  // 512 bytes shows as 1 KB, an empty one as 0 KB.
  int64_t kb = (item.size + 512) / 1024;
  if (item.size > 0 && kb == 0) kb = 1;
  std::string digits = std::to_string(kb);
  // Inserts a comma every three digits from the right: "1234567" becomes "1234,567", then
  // "1,234,567".
  for (int i = static_cast<int>(digits.size()) - 3; i > 0; i -= 3) {
    digits.insert(static_cast<std::size_t>(i), ",");
  }
  return digits + " KB";
}

std::string changedText(const ShellItem& item) {
  if (!item.lastWrite) return {};
  std::tm local{};
  const std::time_t seconds = item.lastWrite->tv_sec;
  if (::localtime_r(&seconds, &local) == nullptr) return {};
  char text[128];
  // %x and %X are the locale's date and time forms; strftime returns 0 when the text does not fit,
  // giving an empty string.
  const std::size_t n = std::strftime(text, sizeof text, "%x %X", &local);
  return std::string(text, n);
}

std::string percentEncode(std::string_view path) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  for (char ch : path) {
    const auto c = static_cast<unsigned char>(ch);
    // Every byte outside this set, each byte of a multi-byte UTF-8 character included, becomes "%"
    // and two upper-case hex digits: a space becomes "%20".
    if (std::isalnum(c) || c == '-' || c == '.' || c == '_' || c == '~' || c == '/') {
      out.push_back(ch);
    } else {
      out.push_back('%');
      out.push_back(kHex[c >> 4]);
      out.push_back(kHex[c & 15]);
    }
  }
  return out;
}

std::optional<std::string> percentDecode(std::string_view text) {
  auto hex = [](char c) -> int {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
  };
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '%') {
      out.push_back(text[i]);
      continue;
    }
    // A "%" needs two more characters: "a%2" and a trailing "%" give no result.
    if (i + 2 >= text.size()) return std::nullopt;
    const int hi = hex(text[i + 1]), lo = hex(text[i + 2]);
    if (hi < 0 || lo < 0) return std::nullopt;
    out.push_back(static_cast<char>(hi * 16 + lo));
    i += 2;
  }
  return out;
}

std::string fileUri(const std::string& path) { return "file://" + percentEncode(path); }

std::optional<std::string> pathFromUri(std::string_view uri) {
  constexpr std::string_view kScheme = "file://";
  if (uri.substr(0, kScheme.size()) != kScheme) return std::nullopt;
  uri.remove_prefix(kScheme.size());
  if (uri.substr(0, 9) == "localhost") uri.remove_prefix(9);
  if (uri.empty() || uri.front() != '/') return std::nullopt;
  auto path = percentDecode(uri);
  // A "%00" escape would put a NUL into the path, so such URIs are refused, as are empty results.
  if (!path || path->empty() || path->find('\0') != std::string::npos) return std::nullopt;
  return path;
}

}  // namespace vaultine::shell
