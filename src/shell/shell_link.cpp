// Delivery of the link notifications.
#include "shell/shell_link.h"

#include <algorithm>

namespace vaultine::shell {

// The list is moved out before the callbacks run, so a callback that calls detach or attach works
// on an empty list rather than the one being walked.
TShellViewLink::~TShellViewLink() {
  auto clients = std::move(clients_);
  clients_.clear();
  for (auto& attached : clients) {
    if (attached.detached) attached.detached();
  }
}

void TShellViewLink::attach(TShellLinkClient& client, std::function<void()> detached) {
  // A second attach of the same client is ignored and keeps the first callback.
  if (stillAttached(&client)) return;
  clients_.push_back({&client, std::move(detached)});
}

void TShellViewLink::detach(TShellLinkClient& client) {
  std::erase_if(clients_, [&](const Attached& a) { return a.client == &client; });
}

std::vector<TShellLinkClient*> TShellViewLink::others(const TShellLinkClient& sender) const {
  std::vector<TShellLinkClient*> out;
  for (const auto& attached : clients_) {
    if (attached.client != &sender) out.push_back(attached.client);
  }
  return out;
}

// Each delivery checks again, because an earlier client's reaction may have detached a later one.
bool TShellViewLink::stillAttached(const TShellLinkClient* client) const {
  return std::any_of(clients_.begin(), clients_.end(),
                     [&](const Attached& a) { return a.client == client; });
}

void TShellViewLink::folderChanged(TShellLinkClient& sender, const ShellItemId& folder) {
  if (!enabled_) return;
  {
    // Disabling makes any folderChanged raised by a client's reaction return at once. The guard's
    // destructor re-enables even if a client throws.
    enabled_ = false;
    struct Reenable {
      bool& flag;
      ~Reenable() { flag = true; }
    } reenable{enabled_};
    for (TShellLinkClient* client : others(sender)) {
      if (stillAttached(client)) client->linkNotify(link_code::kFolderChanged, &folder);
    }
  }
  // OnChange runs once per accepted change, after re-enabling, even when no other client is
  // attached.
  if (OnChange) OnChange();
}

// Unlike folderChanged, this is not gated by Enabled.
void TShellViewLink::broadcast(TShellLinkClient& sender, int code) {
  for (TShellLinkClient* client : others(sender)) {
    if (stillAttached(client)) client->linkNotify(code, nullptr);
  }
}

bool TShellViewLink::goUp(TShellLinkClient& sender) {
  // Clients are asked in attach order, and the first to answer 1 ends the search.
  for (TShellLinkClient* client : others(sender)) {
    if (stillAttached(client) && client->linkNotify(link_code::kGoUp, nullptr) == 1) return true;
  }
  return false;
}

}  // namespace vaultine::shell
