// The carried program's definition, included byte for byte from the file
// the build generates (VAULTINE_STUB_DEFINITION names it), so that no
// megabyte-sized array has to go through the C++ compiler.
#include "exebuilder/embedded_stub.h"
#include "exebuilder/incbin.h"

#ifndef VAULTINE_STUB_DEFINITION
#error "VAULTINE_STUB_DEFINITION must name the generated definition file"
#endif

VAULTINE_INCBIN(vaultine_stub_definition, VAULTINE_STUB_DEFINITION);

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
