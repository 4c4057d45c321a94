// The carried program's definition, included byte for byte from the file
// the build generates (VAULTINE_STUB_DEFINITION names it), so that no
// megabyte-sized array has to go through the C++ compiler.
#include "exebuilder/embedded_stub.h"

#ifndef VAULTINE_STUB_DEFINITION
#error "VAULTINE_STUB_DEFINITION must name the generated definition file"
#endif

// clang-format off
asm(".pushsection .rodata\n"
    ".balign 16\n"
    ".type vaultine_stub_definition_begin, @object\n"
    "vaultine_stub_definition_begin:\n"
    ".incbin \"" VAULTINE_STUB_DEFINITION "\"\n"
    "vaultine_stub_definition_end:\n"
    ".popsection\n");
// clang-format on

extern "C" const char vaultine_stub_definition_begin[];
extern "C" const char vaultine_stub_definition_end[];

namespace vaultine::exebuilder {

std::string_view embeddedStubDefinition() {
  return {vaultine_stub_definition_begin,
          static_cast<std::size_t>(vaultine_stub_definition_end - vaultine_stub_definition_begin)};
}

bool loadEmbeddedStub(TResStorage& storage) {
  TMemoryStream definition{std::string(embeddedStubDefinition())};
  return storage.readDefinition(definition);
}

}  // namespace vaultine::exebuilder
