// Keeping passwords out of places they could be read from later: core dumps
// (hardenProcess, called first thing by every program), swapped-out pages and
// freed memory (SecretBytes and SecretText, the one home of every copy of a
// password that outlives a single call).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace vaultine::platform {

// The longest password taken, in bytes: a longer one is refused before
// anything is done, by the window and the command line alike.
inline constexpr std::size_t kMaxPasswordBytes = 4096;

// Turns core dumps off for this process and its children: the process is
// made non-dumpable and its core size limit is set to 0, so that a crash or
// an abort in the middle of a job writes no memory image holding a password
// or a key. Also keeps other processes of the user from attaching to it.
// Call once at the start of main, before any password is read.
void hardenProcess();

// A fixed number of bytes in pages of their own: locked against swapping,
// left out of core dumps, with an inaccessible page on each side so a run
// past either end faults instead of reading a neighbour, and overwritten
// with zeros before the pages are given back. A copy is a new region with
// the same bytes. The same guarded allocation libsodium makes, kept here so
// every folder can hold a password without linking it.
class SecretBytes {
 public:
  SecretBytes() = default;
  explicit SecretBytes(std::size_t size);
  ~SecretBytes();
  SecretBytes(const SecretBytes& other);
  SecretBytes& operator=(const SecretBytes& other);
  SecretBytes(SecretBytes&& other) noexcept;
  SecretBytes& operator=(SecretBytes&& other) noexcept;

  uint8_t* data() { return data_; }
  const uint8_t* data() const { return data_; }
  std::size_t size() const { return size_; }
  // False where the system refused to lock the pages (a low
  // RLIMIT_MEMLOCK): the bytes are still guarded and wiped.
  bool locked() const { return locked_; }

 private:
  void release() noexcept;

  uint8_t* mapping_ = nullptr;
  std::size_t mapped_ = 0;
  uint8_t* data_ = nullptr;
  std::size_t size_ = 0;
  bool locked_ = false;
};

// Text kept in SecretBytes. It only grows its region, wiping the old one
// first, so the text never leaves a stray copy behind. view() lends it to
// code that reads it; whoever makes a longer-lived copy of it keeps that
// copy in SecretText or SecretBytes too.
class SecretText {
 public:
  SecretText();
  SecretText(const SecretText&) = delete;
  // Takes the other's text into this one's own pages.
  SecretText& operator=(const SecretText& other) {
    if (this != &other) assign(other.view());
    return *this;
  }

  void assign(std::string_view text);
  // The same as assign, so a field's text reads like any other.
  SecretText& operator=(std::string_view text) {
    assign(text);
    return *this;
  }
  // Overwrites the text with zeros and leaves it empty.
  void wipe();
  void clear() { wipe(); }
  operator std::string_view() const { return view(); }

  std::string_view view() const { return {reinterpret_cast<const char*>(bytes_.data()), size_}; }
  const char* data() const { return reinterpret_cast<const char*>(bytes_.data()); }
  bool empty() const { return size_ == 0; }
  std::size_t size() const { return size_; }
  std::size_t capacity() const { return bytes_.size(); }
  bool locked() const { return bytes_.locked(); }

 private:
  SecretBytes bytes_;
  std::size_t size_ = 0;
};

// Overwrites `size` bytes at `data` with zeros in a way the compiler keeps.
void wipeBytes(void* data, std::size_t size);

// Overwrites the `size` bytes of this thread's stack below the caller's
// frame, where functions it called left password bytes spilled from
// registers, and clears the vector registers, which the next lazily bound
// call or signal would save on the stack again. Call it after such work,
// from a frame no deeper than the one that started it.
void wipeStackBelow(std::size_t size);

}  // namespace vaultine::platform
