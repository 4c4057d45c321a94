// Process starting with posix_spawn and an argument vector.
#include "desktop/launcher.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <thread>

// Passed to posix_spawnp so that every child inherits this process's environment.
extern char** environ;

namespace vaultine::desktop {
namespace {

// The pointers point into `args`, so the result is valid only while `args` lives unchanged.
// posix_spawn needs a null-terminated array of non-const pointers, hence the trailing nullptr and
// the const_cast.
std::vector<char*> argvOf(const std::vector<std::string>& args) {
  std::vector<char*> out;
  out.reserve(args.size() + 1);
  for (const auto& a : args) out.push_back(const_cast<char*>(a.c_str()));
  out.push_back(nullptr);
  return out;
}

// Spawn attributes and file actions, released with the object.
class SpawnSetup {
 public:
  SpawnSetup() {
    ::posix_spawn_file_actions_init(&actions);
    ::posix_spawnattr_init(&attr);
  }
  ~SpawnSetup() {
    ::posix_spawn_file_actions_destroy(&actions);
    ::posix_spawnattr_destroy(&attr);
  }
  SpawnSetup(const SpawnSetup&) = delete;
  SpawnSetup& operator=(const SpawnSetup&) = delete;

  posix_spawn_file_actions_t actions;
  posix_spawnattr_t attr;
};

int64_t nowMs() {
  timespec ts{};
  ::clock_gettime(CLOCK_MONOTONIC, &ts);
  // A monotonic clock in milliseconds, so changes to the wall clock do not move any deadline.
  return static_cast<int64_t>(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

// The child gets the default signal handling whatever ours is.
void resetSignals(posix_spawnattr_t& attr, short extraFlags) {
  // Setting every signal to its default undoes signals this process ignores, which would otherwise
  // stay ignored across exec. The empty mask unblocks every signal in the child.
  sigset_t all;
  sigset_t none;
  ::sigfillset(&all);
  ::sigemptyset(&none);
  ::posix_spawnattr_setsigdefault(&attr, &all);
  ::posix_spawnattr_setsigmask(&attr, &none);
  ::posix_spawnattr_setflags(
      &attr, static_cast<short>(POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK | extraFlags));
}

// Starts `argv` in a session of its own with no input (and, with
// `quietErrors`, no error output); its process id, or -1.
pid_t spawnInOwnSession(const std::vector<std::string>& argv, bool quietErrors) {
  // An empty vector or program name fails before anything is spawned.
  if (argv.empty() || argv[0].empty()) return -1;
  SpawnSetup setup;
  ::posix_spawn_file_actions_addopen(&setup.actions, 0, "/dev/null", O_RDONLY, 0);
  if (quietErrors) ::posix_spawn_file_actions_addopen(&setup.actions, 2, "/dev/null", O_WRONLY, 0);
  // POSIX_SPAWN_SETSID puts the child in a new session, outside this process's session and process
  // group.
  resetSignals(setup.attr, POSIX_SPAWN_SETSID);
  auto args = argvOf(argv);
  pid_t pid = 0;
  // posix_spawnp searches PATH when argv[0] has no "/".
  if (::posix_spawnp(&pid, argv[0].c_str(), &setup.actions, &setup.attr, args.data(), environ) !=
      0) {
    return -1;
  }
  return pid;
}

}  // namespace

bool SystemLauncher::start(const std::vector<std::string>& argv) {
  const pid_t pid = spawnInOwnSession(argv, false);
  if (pid < 0) return false;
  // Nobody waits for a browser; this keeps it from lingering as a zombie.
  std::thread([pid] {
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
  }).detach();
  return true;
}

bool SystemLauncher::startWatched(const std::vector<std::string>& argv, int graceMs) {
  // Its reasons for failing are told to the user by the caller.
  const pid_t pid = spawnInOwnSession(argv, true);
  if (pid < 0) return false;
  // Polls every 20 ms until the deadline. With graceMs of zero or less the loop never runs, and
  // the call returns true after handing the child to the reaper.
  const int64_t deadline = nowMs() + graceMs;
  while (nowMs() < deadline) {
    int status = 0;
    const pid_t done = ::waitpid(pid, &status, WNOHANG);
    // Exit status 0 within the grace period gives true. A non-zero exit or death by a signal gives
    // false.
    if (done == pid) return WIFEXITED(status) && WEXITSTATUS(status) == 0;
    if (done < 0 && errno != EINTR) return false;
    const timespec pause{0, 20 * 1000 * 1000};
    ::nanosleep(&pause, nullptr);
  }
  // A child still running at the deadline counts as success and is reaped in the background.
  std::thread([pid] {
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
  }).detach();
  return true;
}

CommandResult SystemLauncher::run(const std::vector<std::string>& argv, int timeoutMs) {
  CommandResult result;
  if (argv.empty() || argv[0].empty()) return result;
  int fds[2];
  // Both pipe ends are close-on-exec. dup2 onto descriptor 1 produces a descriptor without that
  // flag, so only standard output survives exec in the child.
  if (::pipe2(fds, O_CLOEXEC) != 0) return result;
  SpawnSetup setup;
  ::posix_spawn_file_actions_addopen(&setup.actions, 0, "/dev/null", O_RDONLY, 0);
  ::posix_spawn_file_actions_adddup2(&setup.actions, fds[1], 1);
  ::posix_spawn_file_actions_addopen(&setup.actions, 2, "/dev/null", O_WRONLY, 0);
  resetSignals(setup.attr, 0);
  auto args = argvOf(argv);
  pid_t pid = 0;
  const int rc =
      ::posix_spawnp(&pid, argv[0].c_str(), &setup.actions, &setup.attr, args.data(), environ);
  ::close(fds[1]);
  if (rc != 0) {
    ::close(fds[0]);
    return result;
  }
  result.started = true;
  const int64_t deadline = nowMs() + timeoutMs;
  bool timedOut = false;
  char buffer[4096];
  while (true) {
    // The remaining time is recomputed on every pass, so the time spent reading is bounded by
    // timeoutMs however many reads it takes.
    const int64_t left = deadline - nowMs();
    if (left <= 0) {
      timedOut = true;
      break;
    }
    pollfd p{fds[0], POLLIN, 0};
    const int ready = ::poll(&p, 1, static_cast<int>(left));
    if (ready < 0 && errno == EINTR) continue;
    // A poll failure other than EINTR ends the reading without counting as a timeout.
    if (ready <= 0) {
      timedOut = ready == 0;
      break;
    }
    const ssize_t n = ::read(fds[0], buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    // n == 0 is end-of-file. Any other read error also ends collection, and the output gathered so
    // far is kept.
    if (n <= 0) break;
    result.output.append(buffer, static_cast<std::size_t>(n));
  }
  ::close(fds[0]);
  // A program that timed out is killed, and the waitpid below then reaps it.
  if (timedOut) ::kill(pid, SIGKILL);
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  // exitCode stays -1 after a timeout or death by a signal.
  if (!timedOut && WIFEXITED(status)) result.exitCode = WEXITSTATUS(status);
  return result;
}

Launcher& systemLauncher() {
  // A function-local static, created on first use and shared by every caller.
  static SystemLauncher launcher;
  return launcher;
}

std::string findProgram(const std::string& name) {
  auto executable = [](const std::string& path) {
    // Counts as executable only a regular file that the real user may execute (access checks the
    // real user and group ids).
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) &&
           ::access(path.c_str(), X_OK) == 0;
  };
  if (name.empty()) return {};
  if (name.find('/') != std::string::npos) return executable(name) ? name : std::string();
  const char* path = std::getenv("PATH");
  // Without PATH, a fixed list of the usual program folders is searched.
  std::string dirs = path && *path ? path : "/usr/local/bin:/usr/bin:/bin";
  std::size_t start = 0;
  // Using `<=` lets a trailing ':' produce a final empty entry. Each empty entry means ".", so
  // "/usr/bin:" searches "/usr/bin", then ".".
  while (start <= dirs.size()) {
    std::size_t end = dirs.find(':', start);
    if (end == std::string::npos) end = dirs.size();
    std::string dir = dirs.substr(start, end - start);
    if (dir.empty()) dir = ".";
    const std::string candidate = dir + "/" + name;
    if (executable(candidate)) return candidate;
    start = end + 1;
  }
  return {};
}

}  // namespace vaultine::desktop
