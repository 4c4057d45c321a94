// The do-nothing host.
#include "platform/host.h"

namespace vaultine::platform {

Host& nullHost() {
  static Host host;
  return host;
}

}  // namespace vaultine::platform
