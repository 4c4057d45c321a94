// Tencode: scrambles a short text by up to three steps run in a chosen
// order (XOR with a repeated key, reversal, shift of every character code),
// optionally rendered as decimal codes ("#65#66"). The stand-alone builder
// stores the password encoded this way as the archive title; the
// self-decrypting program turns the title back by running the steps in the
// opposite order ("853") with the opposite shift and the same key.
//
// Texts are byte strings. Usage: setTextInOut(text) once, then TextInOut()
// once: every read runs the steps again on the result of the previous read.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>

namespace vaultine::crypto {

// A run of decimal digits too large for a signed 32-bit number.
class EncodeConversionError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class TEncodeBaseClass {
 public:
  static constexpr int32_t kMaxMove = 100;
  static constexpr const char* kDefaultKey = "vqzpk";

  const std::string& Key() const { return key_; }
  void setKey(const std::string& value) { key_ = value; }
  bool Turning() const { return turning_; }
  void setTurning(bool value) { turning_ = value; }
  int32_t MoveNumber() const { return moveNumber_; }
  // Clamped to -100..100.
  void setMoveNumber(int32_t value);
  bool DecimalOut() const { return decimalOut_; }
  // Switching it on cuts a held text longer than 64 characters (see cut()).
  void setDecimalOut(bool value);
  const std::string& Sequence() const { return sequence_; }
  void setSequence(const std::string& value) { sequence_ = value; }
  // What a form designer shows for the About property, and its box text.
  static std::string About() { return "(about)"; }
  static std::string aboutText();

 protected:
  TEncodeBaseClass() = default;

  // Runs the steps on the held text and returns the result, which becomes
  // the held text. On a conversion error the held text is left as it was.
  std::string Encode();
  // Deletes the 256 characters that start at position 64 (1-based).
  static std::string cut(const std::string& text);

  std::string held_;

 private:
  std::string key_ = kDefaultKey;
  bool turning_ = true;
  int32_t moveNumber_ = 10;
  bool decimalOut_ = true;
  std::string sequence_ = "123";
};

class Tencode : public TEncodeBaseClass {
 public:
  Tencode() = default;

  // Runs the steps (see the file comment) and returns the encoded text.
  std::string TextInOut();
  // A text longer than 64 characters that does not begin with "#" is cut
  // when DecimalOut is on.
  void setTextInOut(const std::string& value);
};

}  // namespace vaultine::crypto
