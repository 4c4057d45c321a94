// The self-decrypting program this build carries: the container definition
// of the single stored item "ResStoredItem1" (FileName "Vlt.exe"), made from
// the freshly built vlt-stub at build time and linked into the library
// vaultine_embedded_stub. The stand-alone build extracts it as the first
// part of every stand-alone executable.
#pragma once

#include <string_view>

#include "exebuilder/res_storage.h"

namespace vaultine::exebuilder {

// The definition bytes (docs/formats/stored-items.md).
std::string_view embeddedStubDefinition();
// Replaces the container's items by the carried program; false when the
// carried definition is damaged (the container is then empty).
[[nodiscard]] bool loadEmbeddedStub(TResStorage& storage);

}  // namespace vaultine::exebuilder
