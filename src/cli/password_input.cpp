// Password input for the command-line tool. Every copy of the password is
// kept in locked memory or wiped as soon as it has been copied there, and a
// line is read only up to the longest password taken, so a huge one is
// refused without being held.
#include "cli/password_input.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <iostream>
#include <optional>
#include <string_view>

#include "platform/terminal.h"
#include "platform/translation.h"

namespace vaultine::cli {
namespace {

enum class LineRead { Read, Nothing, TooLong, Failed };

// Reads the first line of `fd` (without its "\n" or "\r\n") into `into`,
// one byte at a time so nothing after the line is taken from the stream.
LineRead readLine(int fd, platform::SecretText& into) {
  // Room for the longest password, a "\r", and one byte to see it is longer.
  platform::SecretBytes buffer(kMaxPasswordBytes + 2);
  std::size_t size = 0;
  bool any = false;
  for (;;) {
    char c = 0;
    const ssize_t got = ::read(fd, &c, 1);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return LineRead::Failed;
    if (got == 0 || c == '\n') {
      any = any || got != 0;
      break;
    }
    any = true;
    if (size == buffer.size()) return LineRead::TooLong;
    buffer.data()[size++] = static_cast<uint8_t>(c);
    c = 0;
  }
  if (!any) return LineRead::Nothing;
  if (size != 0 && buffer.data()[size - 1] == '\r') --size;
  if (size > kMaxPasswordBytes) return LineRead::TooLong;
  into.assign(std::string_view(reinterpret_cast<const char*>(buffer.data()), size));
  return LineRead::Read;
}

std::string tooLong() {
  return platform::tr("the password is longer than %1 bytes", {std::to_string(kMaxPasswordBytes)});
}

// Moves a line typed at the prompt into locked memory and wipes the original.
bool keep(std::optional<std::string>& typed, platform::SecretText& into) {
  const bool fits = typed->size() <= kMaxPasswordBytes;
  if (fits) into.assign(*typed);
  platform::wipeBytes(typed->data(), typed->size());
  typed.reset();
  return fits;
}

// A password file others may read is a password others may know.
void warnIfShared(int fd, const std::string& file) {
  struct stat st {};
  if (::fstat(fd, &st) == 0 && (st.st_mode & (S_IRGRP | S_IROTH)) != 0) {
    std::cerr << "vaultine-cli: "
              << platform::tr("warning: the password file \"%1\" can be read by other users",
                              {file})
              << "\n";
  }
}

}  // namespace

PasswordResult readPassword(const PasswordSource& source, bool confirm) {
  PasswordResult result;
  auto password = std::make_unique<platform::SecretText>();
  if (source.fromStdin || !source.file.empty()) {
    int fd = STDIN_FILENO;
    if (!source.file.empty()) {
      fd = ::open(source.file.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
      if (fd < 0) {
        result.error = platform::tr("cannot read password file \"%1\"", {source.file});
        return result;
      }
      warnIfShared(fd, source.file);
    }
    const LineRead read = readLine(fd, *password);
    if (fd != STDIN_FILENO) ::close(fd);
    switch (read) {
      case LineRead::Read:
        result.password = std::move(password);
        break;
      case LineRead::TooLong:
        result.error = tooLong();
        break;
      case LineRead::Nothing:
        // An empty password file is an empty password, refused by the caller.
        if (!source.fromStdin) {
          result.password = std::move(password);
        } else {
          result.error = platform::tr("no password on standard input");
        }
        break;
      case LineRead::Failed:
        result.error = source.fromStdin
                           ? platform::tr("no password on standard input")
                           : platform::tr("cannot read password file \"%1\"", {source.file});
        break;
    }
    return result;
  }
  if (!platform::haveTerminal()) {
    result.error =
        platform::tr("no terminal to ask the password on; use --password-stdin or --password-file");
    return result;
  }
  auto first = platform::readSecretLine(platform::tr("Password: "));
  if (!first) {
    result.error = platform::tr("no password given");
    return result;
  }
  if (!keep(first, *password)) {
    result.error = tooLong();
    return result;
  }
  if (confirm) {
    auto second = platform::readSecretLine(platform::tr("Confirm password: "));
    platform::SecretText again;
    if (!second || !keep(second, again) || again.view() != password->view()) {
      result.error = platform::tr("the two passwords differ");
      return result;
    }
  }
  result.password = std::move(password);
  return result;
}

}  // namespace vaultine::cli
