// TShellViewLink: keeps the folder tree and the file lists attached to it in
// step. A control tells its link what happened (folder changed, select all,
// refresh, resynchronise, go up) and the link passes it on to every other
// attached control, never back to the sender. Delivery is synchronous, like
// a sent window message.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "shell/shell_namespace.h"

namespace vaultine::shell {

// The notifications between linked controls.
namespace link_code {
constexpr int kFolderChanged = 0x680;  // carries the new folder's identifier
constexpr int kSelectAll = 0x681;
constexpr int kRefresh = 0x682;
constexpr int kResync = 0x683;  // after a file operation
constexpr int kGoUp = 0x684;    // answered 1 by the control that went up
}  // namespace link_code

// What a control attached to a link implements.
class TShellLinkClient {
 public:
  virtual ~TShellLinkClient() = default;
  // Handles one notification; `folder` is set for kFolderChanged. Returns the
  // answer (1 for a go-up that was handled, 0 otherwise).
  virtual int linkNotify(int code, const ShellItemId* folder) = 0;
};

class TShellViewLink {
 public:
  TShellViewLink() = default;
  // Detaches every control (they then have no link).
  ~TShellViewLink();
  TShellViewLink(const TShellViewLink&) = delete;
  TShellViewLink& operator=(const TShellViewLink&) = delete;

  bool Enabled() const { return enabled_; }
  void setEnabled(bool value) { enabled_ = value; }
  std::string Version() const { return "TShellViewLink V2.4"; }

  // Controls attach themselves when their ShellLink is set; `detached` is
  // called when the link goes away first.
  void attach(TShellLinkClient& client, std::function<void()> detached);
  void detach(TShellLinkClient& client);

  // Passes a folder change to the other controls (only while enabled; the
  // link is disabled while passing it so that their reactions do not echo)
  // and then raises OnChange.
  void folderChanged(TShellLinkClient& sender, const ShellItemId& folder);
  // Passes select-all, refresh or resynchronise to the other controls.
  void broadcast(TShellLinkClient& sender, int code);
  // Asks the other controls to go up until one answers 1; false when none
  // did (the sender then goes up itself).
  bool goUp(TShellLinkClient& sender);

  std::function<void()> OnChange;

 private:
  struct Attached {
    TShellLinkClient* client;
    std::function<void()> detached;
  };
  // A copy of the attached controls, for delivery that may change the list.
  std::vector<TShellLinkClient*> others(const TShellLinkClient& sender) const;
  bool stillAttached(const TShellLinkClient* client) const;

  bool enabled_ = true;
  std::vector<Attached> clients_;
};

}  // namespace vaultine::shell
