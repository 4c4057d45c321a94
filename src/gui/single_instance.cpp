// See single_instance.h.
#include "gui/single_instance.h"

#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFileInfo>
#include <QLocalSocket>
#include <QTimer>
#include <memory>

namespace vaultine::gui {
namespace {

// Every message starts with exactly this line. It names the protocol and its version.
constexpr char kHeader[] = "vaultine-open 1\n";
constexpr int kConnectMs = 1000;
constexpr int kWriteMs = 3000;
// A caller that has not sent its whole message by then is dropped.
constexpr int kReadMs = 5000;

// The largest valid message is the header without the array's trailing NUL, plus the most paths
// allowed, each at full length and followed by its NUL separator.
qint64 maxMessageBytes() {
  return static_cast<qint64>(sizeof kHeader - 1) +
         static_cast<qint64>(SingleInstance::kMaxPaths) * (SingleInstance::kMaxPathBytes + 1);
}

// A folder only this user can enter: owned by the user, no link, 0700.
bool privateFolder(const QByteArray& path) {
  // lstat does not follow links, so a symbolic link fails the directory test. The last test
  // rejects any group or other permission bits.
  struct stat st {};
  return ::lstat(path.constData(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::getuid() &&
         (st.st_mode & 077) == 0;
}

bool sameUser(const QLocalSocket& socket) {
  // SO_PEERCRED reports the credentials of the connecting process, so a caller running as another
  // user is turned away.
  ucred peer{};
  socklen_t size = sizeof peer;
  return ::getsockopt(static_cast<int>(socket.socketDescriptor()), SOL_SOCKET, SO_PEERCRED, &peer,
                      &size) == 0 &&
         peer.uid == ::getuid();
}

}  // namespace

// The message is the header followed by each path with a terminating NUL: ["/a","/bc"] gives
// header + "/a\0/bc\0". Too many paths, or any path that is empty, too long or holds a NUL, gives
// an empty array, which handOver treats as failure. No paths at all gives the header alone.
QByteArray openRequest(const std::vector<std::string>& absolutePaths) {
  if (absolutePaths.size() > static_cast<std::size_t>(SingleInstance::kMaxPaths)) return {};
  QByteArray message(kHeader);
  for (const std::string& path : absolutePaths) {
    if (path.empty() || path.size() > static_cast<std::size_t>(SingleInstance::kMaxPathBytes) ||
        path.find('\0') != std::string::npos) {
      return {};
    }
    message.append(path.data(), static_cast<qsizetype>(path.size()));
    message.append('\0');
  }
  return message;
}

std::optional<std::vector<std::string>> parseOpenRequest(const QByteArray& message) {
  // The size bound is checked before any parsing, so an oversized message costs no scanning. A
  // message that is the header alone parses to an empty list, which is a valid request.
  if (!message.startsWith(kHeader) || message.size() > maxMessageBytes()) return std::nullopt;
  std::vector<std::string> paths;
  qsizetype at = sizeof kHeader - 1;
  while (at < message.size()) {
    const qsizetype end = message.indexOf('\0', at);
    // Each path must end in a NUL. A missing final NUL, two NULs in a row, an overlong path or one
    // path too many rejects the whole message.
    if (end < 0 || end == at || end - at > SingleInstance::kMaxPathBytes ||
        paths.size() == static_cast<std::size_t>(SingleInstance::kMaxPaths)) {
      return std::nullopt;
    }
    paths.emplace_back(message.constData() + at, static_cast<std::size_t>(end - at));
    at = end + 1;
  }
  return paths;
}

std::optional<QString> SingleInstance::defaultPath() {
  // The user id in the name keeps the sockets of different users apart.
  const QString name = QStringLiteral("vaultine-%1.socket").arg(::getuid());
  const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
  // XDG_RUNTIME_DIR is used only when it is an absolute path to a private folder. Otherwise a
  // per-user folder under the temp directory is used.
  if (!runtime.isEmpty() && runtime.startsWith('/') && privateFolder(runtime)) {
    return QString::fromLocal8Bit(runtime) + '/' + name;
  }
  const QByteArray own =
      QFile::encodeName(QDir::tempPath() + QStringLiteral("/vaultine-%1").arg(::getuid()));
  (void)::mkdir(own.constData(), 0700);
  if (!privateFolder(own)) return std::nullopt;
  return QFile::decodeName(own) + '/' + name;
}

SingleInstance::SingleInstance(QString socketPath, QObject* parent)
    : QObject(parent), path_(std::move(socketPath)) {
  // The socket file is restricted to the current user, and at most four connections wait to be
  // accepted.
  server_.setSocketOptions(QLocalServer::UserAccessOption);
  server_.setMaxPendingConnections(4);
  connect(&server_, &QLocalServer::newConnection, this, &SingleInstance::accept);
}

SingleInstance::~SingleInstance() { server_.close(); }

bool SingleInstance::handOver(const std::vector<std::string>& paths) {
  // Beyond the bounds the running program takes, paths are left out: it
  // still comes forward, and no second program starts.
  std::vector<std::string> absolute;
  for (const std::string& path : paths) {
    if (absolute.size() == static_cast<std::size_t>(kMaxPaths)) break;
    // Paths are made absolute against this process's working directory, because the running
    // program resolves them from its own directory.
    std::string full = QFileInfo(QString::fromStdString(path)).absoluteFilePath().toStdString();
    if (!full.empty() && full.size() <= static_cast<std::size_t>(kMaxPathBytes)) {
      absolute.push_back(std::move(full));
    }
  }
  const QByteArray message = openRequest(absolute);
  if (message.isEmpty()) return false;
  QLocalSocket socket;
  socket.connectToServer(path_);
  if (!socket.waitForConnected(kConnectMs)) return false;
  socket.write(message);
  // The loop repeats because waitForBytesWritten can return after only part of the message has
  // gone out.
  while (socket.bytesToWrite() > 0) {
    if (!socket.waitForBytesWritten(kWriteMs)) return false;
  }
  socket.disconnectFromServer();
  if (socket.state() != QLocalSocket::UnconnectedState) (void)socket.waitForDisconnected(kWriteMs);
  return true;
}

bool SingleInstance::listen() {
  // A running program keeps its socket (listening would put a new one in
  // its place); only one nobody answers on is replaced.
  QLocalSocket probe;
  probe.connectToServer(path_);
  // An answer means another program is already serving this path, so this one gives up listening.
  if (probe.waitForConnected(kConnectMs)) return false;
  // The old socket file that nobody answered on is removed, so that listen can create a fresh one.
  QLocalServer::removeServer(path_);
  return server_.listen(path_);
}

void SingleInstance::accept() {
  // All pending connections are drained on each signal.
  while (QLocalSocket* socket = server_.nextPendingConnection()) {
    if (!sameUser(*socket)) {
      socket->abort();
      socket->deleteLater();
      continue;
    }
    auto received = std::make_shared<QByteArray>();
    // The timer is a child of the socket, so it is deleted together with it.
    auto* deadline = new QTimer(socket);
    deadline->setSingleShot(true);
    connect(deadline, &QTimer::timeout, socket, [socket] { socket->abort(); });
    deadline->start(kReadMs);
    connect(socket, &QLocalSocket::readyRead, socket, [socket, received] {
      received->append(socket->readAll());
      if (received->size() > maxMessageBytes()) socket->abort();
    });
    // The request is parsed only when the caller disconnects, which is how the end of the message
    // is marked. The buffer is shared with the readyRead handler through the shared pointer.
    // onPaths runs only for a message that parses.
    connect(socket, &QLocalSocket::disconnected, this, [this, socket, received] {
      received->append(socket->readAll());
      const auto paths = parseOpenRequest(*received);
      received->clear();
      socket->deleteLater();
      if (paths && onPaths) onPaths(*paths);
    });
  }
}

}  // namespace vaultine::gui
