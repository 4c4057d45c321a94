// The files this program writes for the desktop outside its settings folder
// (file-manager actions, menu entry, MIME package, icon, autostart entry)
// and the manifest that lists them, kept in the settings folder.
//
// Rules every writer goes through here to keep:
// - A file is ours only while it carries the marker (kMarker in a key file
//   or script, kMarker inside an XML comment, a PNG text chunk). A file
//   without it under one of our names is the user's: it is never changed or
//   deleted, and the program says so once on standard error.
// - A file that we wrote and that is gone has been deleted by the user (or
//   by the desktop): the manifest remembers the removal and the file is not
//   written again until an explicit registration (forgetRemovals).
// - Content is written only when it changes.
// - unregisterAll() removes every listed file that still carries the
//   marker, then the manifest itself.
#pragma once

#include <sys/types.h>

#include <ostream>
#include <set>
#include <string>
#include <string_view>

namespace vaultine::desktop {

// The key (with its value) that marks a generated desktop file.
constexpr const char* kMarkerKey = "X-Vaultine-Generated";
constexpr const char* kMarker = "X-Vaultine-Generated=true";

// Whether a file's content carries our marker (or the signature the
// earlier releases put in their file-manager entries).
bool carriesMarker(std::string_view content);

// A PNG with our marker added as a text chunk after its header chunk; the
// bytes unchanged when they are not a PNG.
std::string markedPng(std::string_view png);

struct Manifest {
  std::string owner;  // the program the entries were written for
  std::set<std::string> written;
  std::set<std::string> removed;  // deleted by the user: not written again
  std::set<std::string> noted;    // a user's file we said we left alone
};

class OwnedFiles {
 public:
  enum class Put { Written, Unchanged, UsersFile, RemovedByUser };

  // `manifestPath` empty: "desktop-files.list" in the settings folder.
  explicit OwnedFiles(std::string manifestPath = {}, std::ostream* notes = nullptr);

  const std::string& manifestPath() const { return manifestPath_; }
  Manifest load() const;

  // Writes a generated file under the rules above. Throws
  // std::runtime_error when the file cannot be written.
  Put put(const std::string& path, const std::string& content, mode_t mode);
  // Removes one of our files (only when it still carries the marker) and
  // drops it from the manifest. True when it was removed.
  bool remove(const std::string& path);
  // Whether the file exists and carries the marker.
  bool isOurs(const std::string& path) const;
  // Says once that a user's file was left as it was.
  void noteUsersFile(const std::string& path);

  // The program that the files written from now on are for; recorded in
  // the manifest with the next file written.
  void setOwner(const std::string& program);
  // An explicit registration: removals and files that have gone since are
  // forgotten, so that everything is written again.
  void forgetRemovals();
  // Removes every listed file that still carries the marker and the
  // manifest. Returns the files removed.
  std::set<std::string> unregisterAll();

 private:
  void save(const Manifest& m) const;

  std::string manifestPath_;
  std::ostream* notes_;
  std::string owner_;
};

}  // namespace vaultine::desktop
