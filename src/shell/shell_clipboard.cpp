// File lists in the clipboard formats.
#include "shell/shell_clipboard.h"

#include "shell/shell_namespace.h"

namespace vaultine::shell {
namespace {

// Splits on LF and drops one CR before it. A final newline adds no empty line, but an inner blank
// line does: "a\r\n\r\nb" gives "a", "", "b". Empty text gives no lines.
std::vector<std::string> lines(const std::string& text) {
  std::vector<std::string> out;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    out.push_back(line);
    start = end + 1;
  }
  return out;
}

}  // namespace

std::optional<std::string> TMemoryClipboard::data(const std::string& mimeType) const {
  auto it = formats_.find(mimeType);
  if (it == formats_.end()) return std::nullopt;
  return it->second;
}

TShellClipboard& processClipboard() {
  // A function-local static, created on the first call.
  static TMemoryClipboard clipboard;
  return clipboard;
}

std::string makeUriList(const std::vector<std::string>& paths) {
  std::string out;
  // Every URI ends with CR LF, the last one included.
  for (const std::string& path : paths) out += fileUri(path) + "\r\n";
  return out;
}

std::vector<std::string> parseUriList(const std::string& text) {
  std::vector<std::string> paths;
  for (const std::string& line : lines(text)) {
    // Blank lines and lines starting with "#" are skipped. Lines that pathFromUri rejects are
    // dropped without error.
    if (line.empty() || line.front() == '#') continue;
    if (auto path = pathFromUri(line)) paths.push_back(*path);
  }
  return paths;
}

std::string makeGnomeCopiedFiles(bool cut, const std::vector<std::string>& paths) {
  std::string out = cut ? "cut" : "copy";
  // URIs follow on LF-separated lines with no trailing newline, so an empty list gives just "copy"
  // or "cut".
  for (const std::string& path : paths) out += "\n" + fileUri(path);
  return out;
}

std::optional<ClipboardFiles> parseGnomeCopiedFiles(const std::string& text) {
  const auto all = lines(text);
  // The first line must be exactly "copy" or "cut"; any other value rejects the whole text.
  if (all.empty() || (all.front() != "copy" && all.front() != "cut")) return std::nullopt;
  ClipboardFiles files;
  files.cut = all.front() == "cut";
  for (std::size_t i = 1; i < all.size(); ++i) {
    if (auto path = pathFromUri(all[i])) files.paths.push_back(*path);
  }
  // No usable path counts as no GNOME data, so readFiles goes on to the URI list.
  if (files.paths.empty()) return std::nullopt;
  return files;
}

std::map<std::string, std::string> fileFormats(bool cut, const std::vector<std::string>& paths) {
  std::string plain;
  // Bare paths are joined by LF, with none after the last.
  for (const std::string& path : paths) plain += (plain.empty() ? "" : "\n") + path;
  std::map<std::string, std::string> formats = {
      {mime::kUriList, makeUriList(paths)},
      {mime::kGnomeCopiedFiles, makeGnomeCopiedFiles(cut, paths)},
      {mime::kPlainText, plain},
  };
  // The KDE mark is added only for a cut; for a copy there is no such entry.
  if (cut) formats[mime::kKdeCutSelection] = "1";
  return formats;
}

void putFiles(TShellClipboard& clipboard, bool cut, const std::vector<std::string>& paths) {
  clipboard.setData(fileFormats(cut, paths));
}

std::optional<ClipboardFiles> readFiles(const TShellClipboard& clipboard) {
  if (auto gnome = clipboard.data(mime::kGnomeCopiedFiles)) {
    // GNOME data that does not parse falls through to the URI list and does not end the read.
    if (auto files = parseGnomeCopiedFiles(*gnome)) return files;
  }
  if (auto list = clipboard.data(mime::kUriList)) {
    ClipboardFiles files;
    files.paths = parseUriList(*list);
    const auto kde = clipboard.data(mime::kKdeCutSelection);
    // A cut only when the KDE data starts with "1"; when it is missing or empty, the list is taken
    // as a copy.
    files.cut = kde && !kde->empty() && kde->front() == '1';
    if (!files.paths.empty()) return files;
  }
  return std::nullopt;
}

}  // namespace vaultine::shell
