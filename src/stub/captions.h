// The self-decrypting program's fixed texts that are kept scrambled: the
// captions of its scrambled labels (TCryptLabel: the character at position i
// is stored as i XOR code XOR key), the product label and the web address.
// They are only ever shown through the label transform.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "crypto/crypt_label.h"
#include "platform/web_site.h"

namespace vaultine::stub {

struct ScrambledText {
  const char* stored;
  uint8_t key;
  // The plain text.
  std::string plain() const;
  // A label holding this caption as a window definition would.
  void loadInto(crypto::TCryptLabel& label) const;
};

// Completion window (TForm2) message.
inline constexpr ScrambledText kDoneText{
    "\x02\x37\x2C\x2C\x7F\x3A\x34\x3E\x36\x23\x71\x37\x25\x31\x75\x28\x2A\x2B\x22\x6E\x26\x22\x6D"
    "\x36\x2B\x25\x61\x22\x22\x37\x31\x13\x15\x19\x0D\x17\x10\x12\x5D\x14\x1C\x1C\x15\x13\x05\x5A",
    90};
// Wrong-password window (TForm3) message.
inline constexpr ScrambledText kWrongText{
    "\x3D\x1B\x07\x01\x09\x4D\x1C\x02\x11\x12\x17\x08\x14\x01\x5E\x5B\x14\x16\x0C\x17\x17\x13\x1B"
    "\x53\x1A\x10\x03\x57\x14\x10\x11\x25\x6A\x3E\x3A\x26\x3A\x39\x29\x2D\x6C",
    107};
// About window (TForm4) heading.
inline constexpr ScrambledText kAboutTitle{
    "\x6B\x5F\x4A\x54\x4D\x53\x55\x51\x15\x45\x52\x5C\x57\x1F\x57\x49\x4E\x5C\x56\x58\x5D\x43\x45"
    "\x43\x05\x47\x55\x43\x49\x4B\x55\x79",
    60};
// About window (TForm4) text.
inline constexpr ScrambledText kAboutText{
    "\x02\x3C\x69\x29\x26\x3A\x28\x31\x63\x22\x20\x25\x2C\x64\x31\x32\x3E\x78\x3F\x37\x33\x39\x2E"
    "\x72\x3A\x24\x71\x35\x36\x26\x27\x03\x0E\x1B\x49\x01\x01\x0F\x08\x42\x17\x08\x04\x46\x15\x0D"
    "\x02\x12\x0F\x58\x09\x1F\x0C\x0F\x0A\x1D\x01\x14\x51\x1F\x04\x54\x01\x73\x7B\x6D\x6D\x20",
    74};
// A text scrambled at build time from its plain form, for the texts the
// program shares with the others (the web site). A key that would make a
// zero byte stops the build: the stored text ends at its first zero.
void keyMakesAZeroByte();  // never defined: only called when it fails
template <std::size_t N>
struct BuildScrambled {
  char stored[N] = {};
  uint8_t key;
  consteval BuildScrambled(const char (&plain)[N], uint8_t k) : key(k) {
    for (std::size_t i = 0; i + 1 < N; ++i) {
      stored[i] = static_cast<char>(((i + 1) ^ static_cast<unsigned char>(plain[i]) ^ k) & 0xFF);
      if (stored[i] == '\0') keyMakesAZeroByte();
    }
  }
  constexpr ScrambledText text() const { return {stored, key}; }
};

inline constexpr BuildScrambled kLinkStored{platform::kWebSiteName, 41};
inline constexpr BuildScrambled kWebAddressStored{platform::kWebSiteAddress, 85};

// The link labels (CryptLabel2 and those of TForm2, TForm3).
inline constexpr ScrambledText kLinkText = kLinkStored.text();
// CryptLabel4 of the main window.
inline constexpr ScrambledText kFilesText{
    "\x36\x1A\x1E\x10\x07\x57\x06\x0B\x17\x0F\x1F\x1E\x08\x1A\x1A\x41\x17\x0A\x16\x0D\x44\x31\x07"
    "\x1C\x04\x1F\x03\x03\x09",
    113};
// BrandLabel2, set at the first activation.
inline constexpr ScrambledText kBrand{"\x44\x70\x65\x7B\x62\x7C\x7A\x7E\x3A\x2B\x28\x2F\x2B", 19};
// Where the link labels lead.
inline constexpr ScrambledText kWebAddress = kWebAddressStored.text();

}  // namespace vaultine::stub
