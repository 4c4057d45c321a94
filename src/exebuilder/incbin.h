// Puts a file the build generates into the read-only data, byte for byte,
// so that no megabyte-sized array has to go through the C++ compiler.
// VAULTINE_INCBIN(name, "path") defines and declares name_begin and
// name_end; the file's size is their distance.
#pragma once

#define VAULTINE_INCBIN(name, path)            \
  asm(".pushsection .rodata\n"                 \
      ".balign 16\n"                           \
      ".type " #name "_begin, @object\n" #name \
      "_begin:\n"                              \
      ".incbin \"" path "\"\n" #name           \
      "_end:\n"                                \
      ".popsection\n");                        \
  extern "C" const char name##_begin[];        \
  extern "C" const char name##_end[]
