// Keeping passwords out of places they could be read from later: core dumps
// (hardenProcess, called first thing by every program) and swapped-out or
// freed memory (SecretText, for the copies of a password that live longest).
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace vaultine::platform {

// Turns core dumps off for this process and its children: the process is
// made non-dumpable and its core size limit is set to 0, so that a crash or
// an abort in the middle of a job writes no memory image holding a password
// or a key. Also keeps other processes of the user from attaching to it.
// Call once at the start of main, before any password is read.
void hardenProcess();

// Text kept in memory that is locked against swapping (where the system
// allows it) and overwritten with zeros before it is released or replaced.
// It keeps one buffer and only grows it, so the text never leaves stray
// copies behind in freed memory. str() gives the usual string view of it for
// code that takes a std::string.
class SecretText {
 public:
  SecretText();
  ~SecretText();
  SecretText(const SecretText&) = delete;
  SecretText& operator=(const SecretText&) = delete;

  void assign(std::string_view text);
  // Overwrites the text with zeros and leaves it empty.
  void wipe();

  const std::string& str() const { return text_; }
  bool empty() const { return text_.empty(); }
  std::size_t size() const { return text_.size(); }

 private:
  void lock();
  void unlockAndWipe();

  std::string text_;
  bool locked_ = false;
};

// Overwrites `size` bytes at `data` with zeros in a way the compiler keeps.
void wipeBytes(void* data, std::size_t size);

}  // namespace vaultine::platform
