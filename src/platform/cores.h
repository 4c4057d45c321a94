// How many processors this process may keep busy.
#pragma once

#include <cstddef>

namespace vaultine::platform {

// The cores this process may run on (its CPU affinity), at least 1.
std::size_t usableCores();

}  // namespace vaultine::platform
