// The desktop namespace the folder tree and the file list browse, as Linux
// has it: the Desktop on top, holding Home, Computer, Trash, Network and the
// contents of the user's desktop folder; Computer holding "/" and the file
// systems mounted under /media, /run/media and /mnt; below those, ordinary
// folders and files.
//
// An item is identified by its kind and, for file-system items, its path
// (compared byte for byte: Linux names are case-sensitive). Display order
// ignores case, but two names are the same item only when byte-equal.
#pragma once

#include <cstdint>
#include <ctime>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace vaultine::shell {

// The namespace roots; every value but SF_FILESYSTEMFOLDER names a special
// folder of the platform.
enum TShellRoot {
  SF_FILESYSTEMFOLDER,
  SF_BITBUCKET,
  SF_CONTROLS,
  SF_DESKTOP,
  SF_DESKTOPDIRECTORY,
  SF_DRIVES,
  SF_FONTS,
  SF_NETHOOD,
  SF_NETWORK,
  SF_PERSONAL,
  SF_PRINTERS,
  SF_PROGRAMS,
  SF_RECENT,
  SF_SENDTO,
  SF_STARTMENU,
  SF_STARTUP,
  SF_TEMPLATES,
  SF_FAVORITES,
  SF_COMMON_STARTMENU,
  SF_COMMON_STARTUP,
  SF_COMMON_DESKTOPDIRECTORY,
  SF_APPDATA,
  SF_PRINTHOOD,
  SF_COMMON_FAVORITES,
  SF_INTERNET_CACHE,
  SF_COOKIES,
  SF_HISTORY,
};

// Failures of the namespace (a folder that is not there or cannot be read).
class EShellError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

enum class ItemKind {
  Desktop,   // the top of the namespace (virtual)
  Computer,  // the mounted file systems (virtual)
  Network,   // the mounted network file systems (virtual)
  Drive,     // a mount point shown in Computer or Network
  Folder,
  File,
};

// What the views draw for an item; iconName is the freedesktop icon name.
enum class IconKind {
  Desktop,
  Computer,
  Network,
  Drive,
  RemovableDrive,
  Home,
  Trash,
  Folder,
  FolderLink,
  File,
  FileLink,
  Encrypted
};

// The identity of an item: what the tree and the link compare.
struct ShellItemId {
  ItemKind kind = ItemKind::Desktop;
  std::string path;  // file-system path; folders and drives end in "/"; empty for virtual items
  friend bool operator==(const ShellItemId&, const ShellItemId&) = default;
};

struct ShellItem {
  ShellItemId id;
  // The item's own name (ObjectName): the last part of its path, the whole
  // path for a drive, the display name for a virtual item.
  std::string name;
  std::string displayName;
  TShellRoot special = SF_FILESYSTEMFOLDER;  // which special folder it is, if any
  bool folder = false;         // can be opened (virtual items, drives, folders, links to folders)
  bool link = false;           // a symbolic link
  bool hidden = false;         // the name starts with "."
  bool readOnly = false;       // no owner write bit
  bool hasSubfolders = false;  // worth an expand button
  int64_t size = 0;
  std::optional<std::timespec> lastWrite;  // UTC
  std::string typeName;
  IconKind icon = IconKind::File;
  // Order among the virtual and special items of a virtual folder (they
  // keep the platform's order, ahead of ordinary folders and files).
  int fixedOrder = -1;

  bool isFileSystem() const { return !id.path.empty(); }
};

const char* iconName(IconKind kind);

// The user's home folder ($HOME, else the password database) and
// $XDG_DATA_HOME (default ~/.local/share), without a trailing "/".
std::string homeFolderPath();
std::string xdgDataHome();

// The platform's folder for a special root: empty when it has no file-system
// path (SF_DESKTOP, SF_DRIVES, the network) or none on this machine.
std::string specialFolderPath(TShellRoot root);
// The item a root stands for: the virtual folder or the folder of its path.
std::optional<ShellItem> specialFolderItem(TShellRoot root);

// Describes the file-system entry at `path` (a folder path may end in "/");
// empty when nothing is there. `name` is taken from the path.
std::optional<ShellItem> describePath(const std::string& path);
// The item of an identifier; empty when it no longer exists.
std::optional<ShellItem> describe(const ShellItemId& id);

// Enumerates a folder item: every child, folders and files, hidden ones
// included, in the platform's order. With `probeSubfolders` each folder is
// looked into to set hasSubfolders (the tree's expand buttons); otherwise
// it stays false for ordinary folders. Throws EShellError when the folder
// cannot be read.
std::vector<ShellItem> enumerate(const ShellItemId& folder, bool probeSubfolders = false);

// Reads a folder item's children a few at a time, in the platform's order,
// as enumerate does without probing subfolders: a large folder can be shown
// while it is still being read. Throws EShellError on construction when the
// folder cannot be read. The folder stays open until the reader goes.
class FolderReader {
 public:
  explicit FolderReader(const ShellItemId& folder);
  ~FolderReader();
  FolderReader(const FolderReader&) = delete;
  FolderReader& operator=(const FolderReader&) = delete;

  // Appends at most `count` children to `out`; false once every child has
  // been read (the last ones may come with that call).
  bool read(std::vector<ShellItem>& out, std::size_t count);
  // How many children the folder has, once a worker thread has listed
  // their names (each entry is described on the caller's thread when
  // read() takes it). Empty until then.
  std::optional<std::size_t> size() const;

 private:
  struct State;
  std::unique_ptr<State> state_;
};

// The chain of identifiers from the Desktop down to an absolute path
// (Desktop, Computer, the drive that holds it, then each folder). Empty when
// the path is not absolute or too long.
std::vector<ShellItemId> parseDisplayName(const std::string& path);
// The chain from the Desktop down to any item.
std::vector<ShellItemId> absoluteChain(const ShellItemId& id);
// The folder that shows an item (empty for the Desktop).
std::optional<ShellItemId> parentOf(const ShellItemId& id);

// The mount points shown in Computer ("/" first, then those under /media,
// /run/media and /mnt) and in Network (network file systems), each ending
// in "/". Read from /proc/self/mounts.
std::vector<std::string> computerDrives();
std::vector<std::string> networkDrives();

// The display filter of the list: masks separated by ";", "*" any run, "?"
// one character, ASCII letters without case. "*" alone takes every name; an
// empty mask only an empty name.
std::vector<std::string> splitFilter(std::string_view filter);
bool matchesDisplayMask(std::string_view name, std::string_view mask);
bool matchesAnyMask(std::string_view name, const std::vector<std::string>& masks);

// Display order: fixed items first, then folders, then files; names without
// regard to case, bytes deciding ties.
int compareNames(std::string_view a, std::string_view b);
// A key whose byte order is compareNames' order up to its tie-break: for
// sorting many names, compare the keys and, when equal, the names' bytes.
std::string nameSortKey(std::string_view name);
bool displayBefore(const ShellItem& a, const ShellItem& b);

// Detail texts of the list's columns.
std::string sizeText(const ShellItem& item);     // "%1.0n KB"; empty for folders
std::string changedText(const ShellItem& item);  // local short date and time; empty without one

// Percent-encodes a path for a URI or a Trash entry (unreserved characters
// and "/" stay).
std::string percentEncode(std::string_view path);
// Undoes percentEncode; empty when an escape is malformed.
std::optional<std::string> percentDecode(std::string_view text);
std::string fileUri(const std::string& path);
// The path of a file: URI (with or without a host of "localhost"); empty otherwise.
std::optional<std::string> pathFromUri(std::string_view uri);

}  // namespace vaultine::shell
