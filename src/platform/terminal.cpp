// Terminal prompts through /dev/tty, so that standard input stays free for
// data and passwords never echo.
#include "platform/terminal.h"

#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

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

std::optional<std::string> readLineFrom(int fd) {
  std::string line;
  char c;
  for (;;) {
    ssize_t n = ::read(fd, &c, 1);
    if (n < 0) return std::nullopt;
    if (n == 0) return line.empty() ? std::nullopt : std::optional<std::string>(line);
    if (c == '\n') return line;
    if (c != '\r') line.push_back(c);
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

extern "C" void onSignalDuringPrompt(int signal) {
  if (quietFd >= 0) ::tcsetattr(quietFd, TCSANOW, &quietSaved);
  for (int i = 0; i < kPromptSignalCount; ++i) {
    if (kPromptSignals[i] == signal) ::sigaction(signal, &previousActions[i], nullptr);
  }
  // Delivered once this handler returns, to the action just put back.
  ::raise(signal);
}

// Turns echo off on `fd` for its lifetime, with the handlers above.
class QuietTerminal {
 public:
  explicit QuietTerminal(int fd) {
    if (::tcgetattr(fd, &quietSaved) != 0) return;
    termios quiet = quietSaved;
    quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
    quiet.c_lflag |= ECHONL;
    struct sigaction action {};
    action.sa_handler = onSignalDuringPrompt;
    sigemptyset(&action.sa_mask);
    for (int signal : kPromptSignals) sigaddset(&action.sa_mask, signal);
    quietFd = fd;
    for (int i = 0; i < kPromptSignalCount; ++i) {
      installed_[i] = ::sigaction(kPromptSignals[i], &action, &previousActions[i]) == 0;
    }
    active_ = ::tcsetattr(fd, TCSAFLUSH, &quiet) == 0;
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
  std::optional<QuietTerminal> quiet;
  if (!echo) quiet.emplace(tty.fd());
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
