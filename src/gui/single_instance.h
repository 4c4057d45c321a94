// One program per user: a second start of vaultine hands its command-line
// paths to the program already running (which selects them and comes
// forward) and ends, instead of opening a second window and tray icon.
//
// The two talk over a local socket in the user's runtime folder, which
// must be the user's own and closed to others (0700); the running program
// also checks each caller's user id (SO_PEERCRED). What a caller sends is
// outside input: at most kMaxPaths paths of at most kMaxPathBytes each,
// taken as paths to select and nothing else.
#pragma once

#include <QLocalServer>
#include <QObject>
#include <QString>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace vaultine::gui {

class SingleInstance : public QObject {
 public:
  static constexpr int kMaxPaths = 1024;
  static constexpr int kMaxPathBytes = 4096;

  // The socket's path for this user: in $XDG_RUNTIME_DIR when that is the
  // user's own 0700 folder, else in a 0700 folder of the user's made under
  // the temporary folder; nullopt when neither can be trusted.
  static std::optional<QString> defaultPath();

  explicit SingleInstance(QString socketPath, QObject* parent = nullptr);
  ~SingleInstance() override;
  SingleInstance(const SingleInstance&) = delete;
  SingleInstance& operator=(const SingleInstance&) = delete;

  // Sends `paths` (made absolute) to a running program; true when one took
  // them, and this start should end.
  bool handOver(const std::vector<std::string>& paths);
  // Takes the socket for this program; a socket left by a program that is
  // gone is replaced. False when it could not.
  bool listen();

  // A later start's paths (possibly none): bring the window forward and
  // select them.
  std::function<void(const std::vector<std::string>&)> onPaths;

 private:
  void accept();

  QString path_;
  QLocalServer server_;
};

// The message a later start sends: a header line, then the paths, each
// ended by a NUL. Empty when the paths pass the bounds above.
QByteArray openRequest(const std::vector<std::string>& absolutePaths);
// The paths of a message; nullopt when it is not one or passes the bounds.
std::optional<std::vector<std::string>> parseOpenRequest(const QByteArray& message);

}  // namespace vaultine::gui
