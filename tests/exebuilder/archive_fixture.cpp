// The independent reader behind the archive tests.
#include "archive_fixture.h"

#include <sys/stat.h>

#include <fstream>
#include <sstream>

#include "support/process.h"

namespace vaultine::test {

// The path is built from VAULTINE_TEST_DATA, which is fixed when the tests are compiled.
// readWithPython runs this same script.
std::string archiveToolPath() {
  return std::string(VAULTINE_TEST_DATA) + "/archive/archive_tool.py";
}

ReadBack readWithPython(const std::string& archive, const TempDir& scratch) {
  // The counter is shared by every call in the process, so each read extracts into a new folder
  // such as python-1, python-2 and so on. Reading an archive a second time therefore never picks
  // up an earlier manifest or .bin file.
  static int serial = 0;
  const std::string folder = scratch / ("python-" + std::to_string(++serial));
  ::mkdir(folder.c_str(), 0700);
  ReadBack out;
  const auto r =
      runProcess({"/usr/bin/env", "python3", archiveToolPath(), "extract", archive, folder});
  // When the tool exits with a non-zero code, ok stays false and the tool's standard error becomes
  // the message the tests print.
  if (r.exitCode != 0) {
    out.error = r.err;
    return out;
  }
  std::istringstream manifest(readFile(folder + "/manifest.txt"));
  std::string line;
  while (std::getline(manifest, line)) {
    std::vector<std::string> f;
    std::size_t at = 0;
    // The line is split on every tab and empty fields are kept. "a\tb\t" gives "a", "b" and "",
    // while a line with no tab gives one field.
    for (;;) {
      const auto tab = line.find('\t', at);
      f.push_back(line.substr(at, tab == std::string::npos ? std::string::npos : tab - at));
      if (tab == std::string::npos) break;
      at = tab + 1;
    }
    if (f[0] == "title") out.title = f[1];
    if (f[0] == "total") out.total = std::stoll(f[1]);
    if (f[0] == "count") out.count = std::stoll(f[1]);
    if (f[0] == "volumes") {
      std::istringstream names(f[1]);
      for (std::string v; std::getline(names, v, ',');) out.volumes.push_back(v);
    }
    // An entry line needs six fields: the stem of its extracted .bin file, the name, the DOS date,
    // the size, and the chunk lengths separated by commas.
    if (f[0] == "entry") {
      ReadBack::Entry e;
      e.name = f[2];
      e.date = static_cast<int32_t>(std::stoll(f[3]));
      e.size = std::stoll(f[4]);
      std::istringstream chunks(f[5]);
      for (std::string c; std::getline(chunks, c, ',');) e.chunks.push_back(std::stoi(c));
      e.data = readFile(folder + "/" + f[1] + ".bin");
      out.entries.push_back(std::move(e));
    }
  }
  out.ok = true;
  return out;
}

void makeFile(const std::string& path, const std::string& content) {
  // The loop starts at 1 so that a leading '/' never asks for an empty path. For "/t/src/a.txt" it
  // makes "/t" and then "/t/src". Failures on folders that already exist are ignored.
  for (std::size_t at = 1; at < path.size(); ++at) {
    if (path[at] == '/') ::mkdir(path.substr(0, at).c_str(), 0700);
  }
  writeFile(path, content);
}

}  // namespace vaultine::test
