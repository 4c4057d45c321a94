// The self-decrypting program as a recipient meets it: its size (beside
// the 2 MB ceiling) and the size of the smallest stand-alone file, the time
// the program takes to start (beside 100 ms), the time a one-file
// stand-alone file takes to restore in console mode (beside 50 ms) and the
// time until its window is on an Xvfb screen (beside 300 ms). Each time is
// the median of several runs, start-up included. Where the program is
// carried packed, each time is also given for the same stand-alone file
// with the unpacked program, so the cost of unpacking shows.
//
// A file the builder makes today checks the password against an Argon2id
// verifier whose cost was fixed when the file was made; that check alone
// is printed, and a one-file stand-alone file of the compatibility form
// (the password title of earlier releases, no key derivation) is restored
// too, so the program's own share of a restore can be set beside 50 ms.
// The one-file stand-alone file is built with --compat: a strong one adds
// its file's own Argon2id derivation to the restore.
// Usage: bench_stub [RUNS]
#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "batch/batch_form.h"
#include "crypto/kvcrypt.h"
#include "crypto/kvcrypt_s.h"
#include "exebuilder/backup_file.h"
#include "exebuilder/embedded_stub.h"
#include "exebuilder/standalone.h"
#include "platform/codepage.h"

// After the program's own headers: Xlib's macros (None, Success, ...) would
// clash with their names.
#include <X11/Xlib.h>

namespace {

using Clock = std::chrono::steady_clock;
constexpr long kSizeCeiling = 2097152;

double millisecondsSince(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values.empty() ? 0 : values[values.size() / 2];
}

long fileSize(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 ? static_cast<long>(st.st_size) : -1;
}

// Starts `args` with `input` on its standard input and its output discarded.
pid_t start(const std::vector<std::string>& args, const std::string& input,
            const char* display = nullptr) {
  int pipeFds[2];
  if (::pipe(pipeFds) != 0) return -1;
  const pid_t child = ::fork();
  if (child == 0) {
    ::dup2(pipeFds[0], 0);
    ::close(pipeFds[0]);
    ::close(pipeFds[1]);
    const int null = ::open("/dev/null", O_WRONLY);
    ::dup2(null, 1);
    ::dup2(null, 2);
    if (display != nullptr) {
      ::setenv("DISPLAY", display, 1);
    } else {
      ::unsetenv("DISPLAY");
    }
    std::vector<char*> argv;
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    ::execv(argv[0], argv.data());
    ::_exit(127);
  }
  ::close(pipeFds[0]);
  if (!input.empty() && ::write(pipeFds[1], input.data(), input.size()) < 0) {
  }
  ::close(pipeFds[1]);
  return child;
}

// The child's exit status; `cpuMs`, when given, receives the processor
// time (user and system) it used, which a busy machine distorts less than
// the time on the clock.
int wait(pid_t child, double* cpuMs = nullptr) {
  int status = 0;
  struct rusage usage {};
  while (::wait4(child, &status, 0, &usage) < 0) {
  }
  if (cpuMs != nullptr) {
    *cpuMs = (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1000.0 +
             (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1000.0;
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

int run(const std::vector<std::string>& args, const std::string& input) {
  const pid_t child = start(args, input);
  return child < 0 ? -1 : wait(child);
}

bool windowNamed(Display* display, Window window, const char* text) {
  char* name = nullptr;
  if (XFetchName(display, window, &name) == 0 || name == nullptr) return false;
  const bool found = std::strstr(name, text) != nullptr;
  XFree(name);
  return found;
}

// Milliseconds from the start of the program until its window is mapped on
// the display; negative when it does not appear within ten seconds.
double windowTime(Display* display, const char* displayName, const std::string& program,
                  const std::string& dest) {
  XSelectInput(display, DefaultRootWindow(display), SubstructureNotifyMask);
  XSync(display, True);
  const auto begin = Clock::now();
  const pid_t child = start({program, "--dest", dest}, "", displayName);
  double ms = -1;
  while (ms < 0 && millisecondsSince(begin) < 10000) {
    while (XPending(display) > 0) {
      XEvent event;
      XNextEvent(display, &event);
      if (event.type == MapNotify && windowNamed(display, event.xmap.window, "Vaultine")) {
        ms = millisecondsSince(begin);
      }
    }
    if (ms < 0) ::usleep(500);
  }
  ::kill(child, SIGTERM);
  wait(child);
  return ms;
}

// Starts Xvfb on a free display; its display name, or empty.
std::string startXvfb(pid_t& server, const std::string& fdFile) {
  const int fd = ::open(fdFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  server = ::fork();
  if (server == 0) {
    ::dup2(fd, 3);
    const int null = ::open("/dev/null", O_WRONLY);
    ::dup2(null, 2);
    ::execl("/usr/bin/Xvfb", "Xvfb", "-displayfd", "3", "-screen", "0", "800x600x24", "-nolisten",
            "tcp", static_cast<char*>(nullptr));
    ::_exit(127);
  }
  ::close(fd);
  for (int i = 0; i < 100; ++i) {
    if (fileSize(fdFile) > 0) {
      std::FILE* f = std::fopen(fdFile.c_str(), "r");
      int number = -1;
      if (f != nullptr && std::fscanf(f, "%d", &number) == 1) {
        std::fclose(f);
        return ":" + std::to_string(number);
      }
      if (f != nullptr) std::fclose(f);
    }
    ::usleep(100000);
  }
  return {};
}

std::string readAll(const std::string& path) {
  std::string bytes;
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (f == nullptr) return bytes;
  char buffer[65536];
  std::size_t n = 0;
  while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) bytes.append(buffer, n);
  std::fclose(f);
  return bytes;
}

// The stand-alone file `from` with its program replaced by `program`: the
// archive and the trailer that says where it starts move with it.
bool withProgram(const std::string& from, const std::string& program, const std::string& to) {
  const std::string file = readAll(from), code = readAll(program);
  if (file.size() < 4 || code.empty()) return false;
  uint32_t offset = 0;
  for (int k = 3; k >= 0; --k)
    offset = offset << 8 | static_cast<unsigned char>(file[file.size() - 4 + k]);
  if (offset == 0 || offset > file.size() - 4) return false;
  std::string out = code + file.substr(offset, file.size() - 4 - offset);
  const auto size = static_cast<uint32_t>(code.size());
  for (int k = 0; k < 4; ++k) out.push_back(static_cast<char>((size >> (8 * k)) & 0xFF));
  std::FILE* f = std::fopen(to.c_str(), "wb");
  if (f == nullptr) return false;
  const bool written = std::fwrite(out.data(), 1, out.size(), f) == out.size();
  return std::fclose(f) == 0 && written && ::chmod(to.c_str(), 0755) == 0;
}

// A one-file stand-alone file of the compatibility form at `to`: `program`,
// then an archive of `file` encrypted in the verifying format whose title
// is the password title of earlier releases (checked with no key
// derivation), then the trailer.
bool makeCompatibilityFile(const std::string& program, const std::string& file,
                           const std::string& password, const std::string& to) {
  const std::string folder = file.substr(0, file.rfind('/') + 1);
  const std::string copy = vaultine::exebuilder::temporaryCopyName(folder, 1);
  vaultine::crypto::TKVCrypt engine;
  engine.setTir(vaultine::batch::kMainTir);
  engine.setVerif(vaultine::batch::kMainVerif);
  engine.setPassword(password);
  engine.setRenameOnCrypt(false);
  engine.setDeleteFileIn(false);
  engine.setInFile(file);
  engine.setOutFile(copy);
  engine.Crypt();
  const std::string code = readAll(program);
  std::FILE* f = std::fopen(to.c_str(), "wb");
  if (f == nullptr || code.empty()) return false;
  bool ok = std::fwrite(code.data(), 1, code.size(), f) == code.size();
  ok = std::fclose(f) == 0 && ok;
  vaultine::exebuilder::TFileStream out;
  ok = ok && out.openAppend(to);
  vaultine::exebuilder::TBackupFile archive;
  archive.setSaveFileID(true);
  archive.setBackupTitle(
      vaultine::exebuilder::passwordTitle(vaultine::platform::toCodePageBytes(password)));
  ok = ok && archive.BackupToStream({copy}, &out);
  char trailer[4];
  for (int k = 0; k < 4; ++k) trailer[k] = static_cast<char>((code.size() >> (8 * k)) & 0xFF);
  ok = ok && out.writeAll(trailer, 4);
  ok = out.close() && ok;
  ::unlink(copy.c_str());
  return ok && ::chmod(to.c_str(), 0755) == 0;
}

// The median time of the password check a file the builder makes today
// asks for: the Argon2id verifier's cost is fixed in the verifier itself.
double verifierCheckTime(int runs) {
  const std::string verifier = vaultine::crypto::strongVerifier("pw");
  std::vector<double> times;
  for (int i = 0; i < runs && !verifier.empty(); ++i) {
    const auto begin = Clock::now();
    if (vaultine::crypto::checkStrongVerifier(verifier, "pw") !=
        vaultine::crypto::PasswordCheck::Accepted) {
      return -1;
    }
    times.push_back(millisecondsSince(begin));
  }
  return times.empty() ? -1 : median(times);
}

// Each run restores into a new folder below `out` named after `name`.
double consoleTime(const std::string& target, const std::string& out, const std::string& name,
                   int runs) {
  std::vector<double> times;
  for (int i = 0; i < runs; ++i) {
    const std::string dest = out + "/" + name + "-" + std::to_string(i);
    ::mkdir(dest.c_str(), 0700);
    const auto begin = Clock::now();
    const int code =
        run({target, "--console", "--password-stdin", "--yes", "--dest", dest}, "pw\n");
    times.push_back(millisecondsSince(begin));
    if (code != 0) {
      std::fprintf(stderr, "bench_stub: console restore of %s failed (%d)\n", target.c_str(), code);
      return -1;
    }
  }
  return median(times);
}

// Medians of the time on the clock and of the processor time.
std::pair<double, double> startTime(const std::string& program, int runs) {
  std::vector<double> times, cpu;
  for (int i = 0; i < runs; ++i) {
    const auto begin = Clock::now();
    const pid_t child = start({program, "--help"}, "");
    double cpuMs = 0;
    if (child < 0 || wait(child, &cpuMs) != 0) return {-1, -1};
    times.push_back(millisecondsSince(begin));
    cpu.push_back(cpuMs);
  }
  return {median(times), median(cpu)};
}

}  // namespace

int main(int argc, char** argv) {
  const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 15;
  char folderTemplate[] = "/tmp/vaultine-bench-stub-XXXXXX";
  if (::mkdtemp(folderTemplate) == nullptr) return 2;
  const std::string folder = folderTemplate;
  const std::string data = folder + "/data", out = folder + "/out", target = folder + "/one.exe";
  ::mkdir(data.c_str(), 0700);
  ::mkdir(out.c_str(), 0700);
  {
    std::FILE* f = std::fopen((data + "/a.txt").c_str(), "wb");
    if (f == nullptr) return 2;
    std::fputs("a", f);
    std::fclose(f);
  }
  if (run({VAULTINE_CLI, "sfx", "--password-stdin", "--compat", "-o", target, data}, "pw\n") != 0) {
    std::fprintf(stderr, "bench_stub: vaultine-cli sfx failed\n");
    return 2;
  }

  const long stub = fileSize(VLT_STUB);
  std::printf("vlt-stub size:                     %9ld bytes   (ceiling %ld bytes, %s)\n", stub,
              kSizeCeiling, stub <= kSizeCeiling ? "within" : "OVER");
  std::printf("carried in vaultine, vaultine-cli:  %9zu bytes   (zlib-compressed container item)\n",
              vaultine::exebuilder::embeddedStubDefinition().size());
  std::printf("smallest stand-alone file (1 B):   %9ld bytes\n", fileSize(target));

  const std::string compatibilityTarget = folder + "/one-compatibility.exe";
  if (!makeCompatibilityFile(VLT_STUB, data + "/a.txt", "pw", compatibilityTarget)) {
    std::fprintf(stderr, "bench_stub: cannot make the compatibility stand-alone file\n");
    return 2;
  }

  struct Variant {
    const char* name;
    std::string program, target, compatibilityTarget;
  };
  std::vector<Variant> variants{{"packed", VLT_STUB, target, compatibilityTarget}};
#ifdef VLT_STUB_UNPACKED
  std::printf("vlt-stub-unpacked (not carried):   %9ld bytes\n", fileSize(VLT_STUB_UNPACKED));
  const std::string unpackedTarget = folder + "/one-unpacked.exe";
  const std::string unpackedCompatibility = folder + "/one-compatibility-unpacked.exe";
  if (!withProgram(target, VLT_STUB_UNPACKED, unpackedTarget) ||
      !withProgram(compatibilityTarget, VLT_STUB_UNPACKED, unpackedCompatibility)) {
    std::fprintf(stderr, "bench_stub: cannot make the unpacked stand-alone files\n");
    return 2;
  }
  variants.push_back({"unpacked", VLT_STUB_UNPACKED, unpackedTarget, unpackedCompatibility});
#else
  variants.front().name = "as built";
#endif

  for (const Variant& v : variants) {
    const auto [clock, cpu] = startTime(v.program, runs);
    std::printf(
        "program start (--help), %-8s   %9.1f ms      (goal under 100 ms; %.1f ms of processor "
        "time)\n",
        v.name, clock, cpu);
  }
  for (const Variant& v : variants) {
    const double ms = consoleTime(v.target, out, v.name, runs);
    if (ms < 0) return 2;
    std::printf("console restore, one file, %-8s%9.1f ms      (goal under 50 ms)\n", v.name, ms);
  }
  const double check = verifierCheckTime(std::min(runs, 5));
  std::printf(
      "  of which the password check        %9.1f ms      (Argon2id verifier, cost fixed in the "
      "file; measured here in-process)\n",
      check);
  for (const Variant& v : variants) {
    const double ms = consoleTime(v.compatibilityTarget, out, std::string("c-") + v.name, runs);
    if (ms < 0) return 2;
    std::printf(
        "console restore, compatibility file, %-8s%6.1f ms   (goal under 50 ms; no key "
        "derivation)\n",
        v.name, ms);
  }

  pid_t server = -1;
  const std::string display = startXvfb(server, folder + "/display");
  if (display.empty()) {
    std::printf("window on screen under Xvfb:       (Xvfb did not start)\n");
  } else {
    Display* x = XOpenDisplay(display.c_str());
    for (int attempt = 0; x == nullptr && attempt < 20; ++attempt) {
      ::usleep(100000);  // Xvfb may drop a connection made while it is busy
      x = XOpenDisplay(display.c_str());
    }
    for (const Variant& v : variants) {
      std::vector<double> window;
      for (int i = 0; x != nullptr && i < runs; ++i) {
        const double ms = windowTime(x, display.c_str(), v.target, out);
        if (ms >= 0) window.push_back(ms);
      }
      std::printf(
          "window under Xvfb, %-8s        %9.1f ms      (goal under 300 ms; %zu of %d runs)\n",
          v.name, median(window), window.size(), runs);
    }
    if (x != nullptr) XCloseDisplay(x);
  }
  if (server > 0) {
    ::kill(server, SIGTERM);
    wait(server);
  }
  std::string remove = "rm -rf '" + folder + "'";
  return std::system(remove.c_str()) == 0 ? 0 : 1;
}
