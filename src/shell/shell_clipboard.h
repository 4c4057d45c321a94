// Clipboard and drag data for files, in the formats Linux file managers
// exchange: "text/uri-list" (file: URIs, one a line, CR LF),
// "x-special/gnome-copied-files" ("copy" or "cut", then one URI a line) and
// "application/x-kde-cutselection" ("1" for a cut), plus "text/plain" with
// the bare paths. The desktop front puts these on the system clipboard;
// without one the process-wide memory clipboard stands in.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace vaultine::shell {

namespace mime {
constexpr const char* kUriList = "text/uri-list";
constexpr const char* kGnomeCopiedFiles = "x-special/gnome-copied-files";
constexpr const char* kKdeCutSelection = "application/x-kde-cutselection";
constexpr const char* kPlainText = "text/plain";
}  // namespace mime

class TShellClipboard {
 public:
  virtual ~TShellClipboard() = default;
  // Replaces the whole content: MIME type -> bytes.
  virtual void setData(const std::map<std::string, std::string>& formats) = 0;
  virtual std::optional<std::string> data(const std::string& mimeType) const = 0;
  virtual void clear() = 0;
};

class TMemoryClipboard : public TShellClipboard {
 public:
  void setData(const std::map<std::string, std::string>& formats) override { formats_ = formats; }
  std::optional<std::string> data(const std::string& mimeType) const override;
  void clear() override { formats_.clear(); }

 private:
  std::map<std::string, std::string> formats_;
};

// The clipboard used when the front gives none. User-interface thread only.
TShellClipboard& processClipboard();

struct ClipboardFiles {
  bool cut = false;
  std::vector<std::string> paths;
};

std::string makeUriList(const std::vector<std::string>& paths);
// The local paths of a URI list; comments and other schemes are skipped.
std::vector<std::string> parseUriList(const std::string& text);
std::string makeGnomeCopiedFiles(bool cut, const std::vector<std::string>& paths);
std::optional<ClipboardFiles> parseGnomeCopiedFiles(const std::string& text);

// Every format for a copy or a cut of `paths`.
std::map<std::string, std::string> fileFormats(bool cut, const std::vector<std::string>& paths);
void putFiles(TShellClipboard& clipboard, bool cut, const std::vector<std::string>& paths);
// What a paste would take: the GNOME form first (it says copy or cut), then
// a URI list (a cut when the KDE mark says so). Empty without files.
std::optional<ClipboardFiles> readFiles(const TShellClipboard& clipboard);

}  // namespace vaultine::shell
