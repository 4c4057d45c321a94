// Terminal prompts through /dev/tty, so that standard input stays free for
// data and passwords never echo.
#include "platform/terminal.h"

#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <optional>
#include <string>

namespace vaultine::platform {
namespace {

class Tty {
 public:
  Tty() : fd_(::open("/dev/tty", O_RDWR | O_CLOEXEC | O_NOCTTY)) {}
  ~Tty() {
    if (fd_ >= 0) ::close(fd_);
  }
  Tty(const Tty&) = delete;
  Tty& operator=(const Tty&) = delete;
  int fd() const { return fd_; }

 private:
  int fd_;
};

void writeAll(int fd, const std::string& text) {
  std::size_t done = 0;
  while (done < text.size()) {
    ssize_t n = ::write(fd, text.data() + done, text.size() - done);
    if (n <= 0) return;
    done += static_cast<std::size_t>(n);
  }
}

// While echo is off, a signal that ends or stops the program must not
// leave the terminal that way: the handler puts the saved settings back,
// then hands the signal to whatever was installed before (the default
// action ends the program; a handler of the program's own, such as the
// batch commands' stop request, runs and the prompt reads as ended).
constexpr int kPromptSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};
constexpr int kPromptSignalCount = 4;
int quietFd = -1;
termios quietSaved{};
struct sigaction previousActions[kPromptSignalCount];

volatile std::sig_atomic_t promptInterrupted = 0;

extern "C" void onSignalDuringPrompt(int signal) {
  promptInterrupted = 1;
  if (quietFd >= 0) ::tcsetattr(quietFd, TCSANOW, &quietSaved);
  for (int i = 0; i < kPromptSignalCount; ++i) {
    if (kPromptSignals[i] == signal) ::sigaction(signal, &previousActions[i], nullptr);
  }
  // Delivered once this handler returns, to the action just put back.
  ::raise(signal);
}

// One line from the terminal; empty when input ended or a signal came
// during the prompt. The signals stay blocked between the check of the flag
// and the wait, which lets them in again atomically, so that one arriving
// just before the wait cannot leave the prompt waiting for ever.
std::optional<std::string> readLineFrom(int fd) {
  sigset_t prompt;
  sigemptyset(&prompt);
  for (int signal : kPromptSignals) sigaddset(&prompt, signal);
  std::string line;
  for (;;) {
    sigset_t previous;
    ::pthread_sigmask(SIG_BLOCK, &prompt, &previous);
    pollfd wait{fd, POLLIN, 0};
    const int ready = promptInterrupted != 0 ? -1 : ::ppoll(&wait, 1, nullptr, &previous);
    ::pthread_sigmask(SIG_SETMASK, &previous, nullptr);
    if (promptInterrupted != 0) return std::nullopt;
    if (ready < 0) {
      if (errno == EINTR) continue;
      return std::nullopt;
    }
    char c;
    const ssize_t n = ::read(fd, &c, 1);
    if (n < 0) {
      if (errno == EINTR && promptInterrupted == 0) continue;
      return std::nullopt;
    }
    if (n == 0) return line.empty() ? std::nullopt : std::optional<std::string>(line);
    if (c == '\n') return line;
    if (c != '\r') line.push_back(c);
  }
}

// For its lifetime catches the prompt signals with the handler above and,
// unless `echo`, turns echo off on `fd`.
class QuietTerminal {
 public:
  QuietTerminal(int fd, bool echo) {
    promptInterrupted = 0;
    termios quiet{};
    const bool saved = !echo && ::tcgetattr(fd, &quietSaved) == 0;
    if (saved) {
      quiet = quietSaved;
      quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
      quiet.c_lflag |= ECHONL;
    }
    struct sigaction action {};
    action.sa_handler = onSignalDuringPrompt;
    sigemptyset(&action.sa_mask);
    for (int signal : kPromptSignals) sigaddset(&action.sa_mask, signal);
    quietFd = saved ? fd : -1;
    for (int i = 0; i < kPromptSignalCount; ++i) {
      installed_[i] = ::sigaction(kPromptSignals[i], &action, &previousActions[i]) == 0;
    }
    active_ = saved && ::tcsetattr(fd, TCSAFLUSH, &quiet) == 0;
    fd_ = fd;
  }
  ~QuietTerminal() {
    if (active_) ::tcsetattr(fd_, TCSAFLUSH, &quietSaved);
    for (int i = 0; i < kPromptSignalCount; ++i) {
      if (installed_[i]) ::sigaction(kPromptSignals[i], &previousActions[i], nullptr);
    }
    quietFd = -1;
  }
  QuietTerminal(const QuietTerminal&) = delete;
  QuietTerminal& operator=(const QuietTerminal&) = delete;

 private:
  int fd_ = -1;
  bool active_ = false;
  bool installed_[kPromptSignalCount] = {};
};

std::optional<std::string> prompt(const std::string& text, bool echo) {
  Tty tty;
  if (tty.fd() < 0) return std::nullopt;
  QuietTerminal quiet(tty.fd(), echo);
  writeAll(tty.fd(), text);
  return readLineFrom(tty.fd());
}

}  // namespace

bool stdinIsTerminal() { return ::isatty(STDIN_FILENO) == 1; }
bool stderrIsTerminal() { return ::isatty(STDERR_FILENO) == 1; }

bool haveTerminal() {
  Tty tty;
  return tty.fd() >= 0;
}

std::optional<std::string> readSecretLine(const std::string& text) { return prompt(text, false); }
std::optional<std::string> readLine(const std::string& text) { return prompt(text, true); }

}  // namespace vaultine::platform
