// The caption logic of the scrambled-caption label: the text the label
// stores (and that reading its caption returns) is scrambled, only the
// painted text is plain. Window definitions carry such captions already
// scrambled. The widget that paints it wraps this class; nothing here draws.
//
// Scrambling: the character at position i (from 1) becomes the low 8 bits of
// i XOR code XOR Key; the transform is its own inverse.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace vaultine::crypto {

class TCryptLabel {
 public:
  // Draws the first Key (the caption is still empty).
  TCryptLabel();
  virtual ~TCryptLabel() = default;

  uint8_t Key() const { return key_; }
  // The program only sets Key from window definitions, before any caption.
  void setKey(uint8_t value) { key_ = value; }

  // The stored (scrambled) caption.
  const std::string& Caption() const { return caption_; }
  // Setting the caption at run time: an empty text first draws a new Key;
  // the stored text is the scrambled text up to its first zero code (it
  // passes through a zero-terminated buffer). OnChanged follows.
  void setCaption(std::string_view text);
  // Caption and Key as a window definition stores them, taken unchanged.
  void loadFromDefinition(std::string_view scrambledCaption, uint8_t key);
  // What the label paints: the plain caption.
  std::string paintedText() const { return DecryptCaption(caption_); }

  virtual std::string EncryptCaption(std::string_view text) const;
  virtual std::string DecryptCaption(std::string_view text) const;

  // Key := 1..254 from the shared generator.
  void NewRandomKey();

  // Raised after a run-time caption change, so the view repaints and resizes.
  std::function<void(TCryptLabel&)> OnChanged;

 private:
  std::string caption_;
  uint8_t key_ = 0;
};

// The transform itself, for tools that prepare stored captions.
std::string scrambleCaption(std::string_view text, uint8_t key);

}  // namespace vaultine::crypto
