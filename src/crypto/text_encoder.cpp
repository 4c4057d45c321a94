// The text encoder's steps and its decimal form.
#include "crypto/text_encoder.h"

#include <algorithm>
#include <limits>

namespace vaultine::crypto {
namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Each maximal run of digits becomes one character (its value modulo 256);
// everything else only ends a run.
std::string fromDecimal(const std::string& text) {
  // A run of digits becomes one character: "#72#105" gives the bytes 72 and 105, and "#300" gives
  // 44.
  std::string out;
  std::size_t i = 0;
  while (i < text.size()) {
    if (!isDigit(text[i])) {
      ++i;
      continue;
    }
    const std::size_t start = i;
    int64_t value = 0;
    bool tooLarge = false;
    for (; i < text.size() && isDigit(text[i]); ++i) {
      value = value * 10 + (text[i] - '0');
      // The check follows every digit, so the value never exceeds ten times the int32 maximum plus
      // 9, which fits in int64.
      if (value > std::numeric_limits<int32_t>::max()) {
        tooLarge = true;
        value = 0;  // keeps scanning the run without overflowing
      }
    }
    if (tooLarge) {
      throw EncodeConversionError("'" + text.substr(start, i - start) +
                                  "' n'est pas une valeur enti\xC3\xA8re correcte");
    }
    out.push_back(static_cast<char>(value % 256));
  }
  return out;
}

std::string toDecimal(const std::string& text) {
  std::string out;
  // Four bytes per character covers the '#' and up to three digits: 'A' gives "#65".
  out.reserve(text.size() * 4);
  for (char c : text) {
    out.push_back('#');
    out += std::to_string(static_cast<unsigned char>(c));
  }
  return out;
}

}  // namespace

std::string TEncodeBaseClass::aboutText() {
  return "Tencode: text encoder with XOR, turning and move steps.";
}

void TEncodeBaseClass::setMoveNumber(int32_t value) {
  moveNumber_ = std::clamp(value, -kMaxMove, kMaxMove);
}

void TEncodeBaseClass::setDecimalOut(bool value) {
  decimalOut_ = value;
  // Turning decimal output on shortens held text longer than 64 characters at once, as
  // setTextInOut would.
  if (value && held_.size() > 64) held_ = cut(held_);
}

// Text of 400 characters keeps 63 plus the last 81 (144 in all); text of 100 characters keeps only
// 63.
std::string TEncodeBaseClass::cut(const std::string& text) {
  // Positions 64..319 (1-based) go: 63 characters stay, then whatever
  // follows position 319.
  std::string out = text.substr(0, 63);
  if (text.size() > 319) out.append(text, 319, std::string::npos);
  return out;
}

std::string TEncodeBaseClass::Encode() {
  if (held_.empty()) return held_;
  std::string text = held_;
  bool convertedIn = false;
  // Held text that already starts with '#' is read back from decimal, the steps run on the bytes,
  // and the result is left as bytes.
  if (decimalOut_ && text.front() == '#') {
    text = fromDecimal(text);
    convertedIn = true;
  }
  const std::size_t count = text.size();
  std::size_t keylen = key_.size();
  // Only the first three sequence characters are used; any character other than '1', '2' or '3' is
  // a step that does nothing.
  for (std::size_t s = 0; s < std::min<std::size_t>(3, sequence_.size()); ++s) {
    switch (sequence_[s]) {
      case '1':
        if (key_.empty()) break;
        // A short last chunk shortens keylen for the rest of this run.
        for (std::size_t at = 0; at < count && keylen > 0;) {
          const std::size_t chunk = std::min(keylen, count - at);
          keylen = chunk;
          for (std::size_t i = 0; i < chunk; ++i) text[at + i] ^= key_[i];
          at += chunk;
        }
        break;
      case '2':
        if (turning_) std::reverse(text.begin(), text.end());
        break;
      case '3':
        if (moveNumber_ == 0) break;
        // The wrap is by 255, not 256: 250 + 10 gives 5, 3 - 10 gives 248.
        for (char& c : text) {
          int n = static_cast<unsigned char>(c) + moveNumber_;
          if (n > 255) n -= 255;
          if (n < 0) n += 255;
          c = static_cast<char>(n);
        }
        break;
      default:
        break;
    }
  }
  if (decimalOut_ && !convertedIn) text = toDecimal(text);
  held_ = text;
  return held_;
}

// Reading runs Encode, which replaces the held text, so each read encodes the result of the one
// before.
std::string Tencode::TextInOut() { return Encode(); }

void Tencode::setTextInOut(const std::string& value) {
  // Text already in decimal form is never cut.
  held_ = (value.size() > 64 && DecimalOut() && value.front() != '#') ? cut(value) : value;
}

}  // namespace vaultine::crypto
