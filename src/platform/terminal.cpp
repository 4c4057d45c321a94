// Terminal prompts through /dev/tty, so that standard input stays free for
// data and passwords never echo.
#include "platform/terminal.h"

#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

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

std::optional<std::string> prompt(const std::string& text, bool echo) {
  Tty tty;
  if (tty.fd() < 0) return std::nullopt;
  termios saved{};
  bool restore = false;
  if (!echo && ::tcgetattr(tty.fd(), &saved) == 0) {
    termios quiet = saved;
    quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
    quiet.c_lflag |= ECHONL;
    restore = ::tcsetattr(tty.fd(), TCSAFLUSH, &quiet) == 0;
  }
  writeAll(tty.fd(), text);
  auto line = readLineFrom(tty.fd());
  if (restore) ::tcsetattr(tty.fd(), TCSAFLUSH, &saved);
  return line;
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
