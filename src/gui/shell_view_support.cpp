// Icons, clipboard, drag data, keys, context menu and properties window of
// the shell views.
#include "gui/shell_view_support.h"

#include <QAction>
#include <QClipboard>
#include <QCoreApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFileInfo>
#include <QFont>
#include <QFormLayout>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QUrl>
#include <QVBoxLayout>

#include "gui/translations.h"

namespace vaultine::gui {
namespace {

// Maps an icon kind to a standard icon of Qt's file icon provider, which is the fallback when the
// desktop theme has no icon for the kind. Both kinds of drive share the drive icon, and home,
// folder and folder link share the folder icon. Any other kind gets the generic file icon.
QIcon providerIcon(const QFileIconProvider& provider, shell::IconKind kind) {
  switch (kind) {
    case shell::IconKind::Desktop:
      return provider.icon(QAbstractFileIconProvider::Desktop);
    case shell::IconKind::Computer:
      return provider.icon(QAbstractFileIconProvider::Computer);
    case shell::IconKind::Network:
      return provider.icon(QAbstractFileIconProvider::Network);
    case shell::IconKind::Drive:
    case shell::IconKind::RemovableDrive:
      return provider.icon(QAbstractFileIconProvider::Drive);
    case shell::IconKind::Trash:
      return provider.icon(QAbstractFileIconProvider::Trashcan);
    case shell::IconKind::Home:
    case shell::IconKind::Folder:
    case shell::IconKind::FolderLink:
      return provider.icon(QAbstractFileIconProvider::Folder);
    default:
      return provider.icon(QAbstractFileIconProvider::File);
  }
}

}  // namespace

// The explicit length keeps any NUL bytes inside the string, and the bytes are read as UTF-8.
// toStdString below is the matching conversion back.
QString toQString(const std::string& text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

std::string toStdString(const QString& text) { return text.toUtf8().toStdString(); }

// Only plain files and file links that lie in the file system get a type here. Every other item
// returns null, so icon() falls back to its per-kind cache and typeText() returns an empty string.
const ShellIcons::FileType* ShellIcons::fileType(const shell::ShellItem& item) {
  const bool plainFile =
      item.icon == shell::IconKind::File || item.icon == shell::IconKind::FileLink;
  if (!plainFile || !item.isFileSystem()) return nullptr;
  // By the name only: reading every file of a large folder would cost more
  // than the listing itself.
  const QString path = toQString(shell::itemPath(item));
  const QMimeType type = mime_.mimeTypeForFile(path, QMimeDatabase::MatchExtension);
  // The cache is keyed by MIME type name, so two suffixes that map to the same type share one
  // entry and one icon lookup.
  auto cached = byMimeType_.find(type.name());
  if (cached != byMimeType_.end()) return &*cached;
  // The fallback chain runs from Qt's provider icon for this path, to the standard icon of the
  // item's kind when that is null.
  QIcon fallback = provider_.icon(QFileInfo(path));
  if (fallback.isNull()) fallback = providerIcon(provider_, item.icon);
  FileType found;
  // The theme's specific icon for the type comes first, then the type's generic icon, then the
  // fallback chosen above.
  found.icon =
      QIcon::fromTheme(type.iconName(), QIcon::fromTheme(type.genericIconName(), fallback));
  found.comment = type.comment();
  return &*byMimeType_.insert(type.name(), found);
}

// The places the program names itself go through modelText: the desktop, computer, network,
// personal folder, trash and the drive named "/". Every other name is shown exactly as the UTF-8
// text it came in as.
QString shownName(const shell::ShellItem& item, const std::string& text) {
  const bool ownName = item.id.kind == shell::ItemKind::Desktop ||
                       item.id.kind == shell::ItemKind::Computer ||
                       item.id.kind == shell::ItemKind::Network ||
                       item.special == shell::SF_PERSONAL || item.special == shell::SF_BITBUCKET ||
                       (item.id.kind == shell::ItemKind::Drive && item.name == "/");
  return ownName ? modelText(text) : toQString(text);
}

// Plain files take their type's icon. Every other item gets one icon per IconKind: a theme icon
// named by iconName, with the provider's standard icon as fallback. It is looked up once and then
// served from byKind_.
QIcon ShellIcons::icon(const shell::ShellItem& item) {
  if (const FileType* type = fileType(item)) return type->icon;
  auto cached = byKind_.find(item.icon);
  if (cached != byKind_.end()) return cached->second;
  QIcon icon = QIcon::fromTheme(QString::fromLatin1(shell::iconName(item.icon)),
                                providerIcon(provider_, item.icon));
  byKind_.emplace(item.icon, icon);
  return icon;
}

QString ShellIcons::typeText(const shell::ShellItem& item) {
  const FileType* type = fileType(item);
  return type ? type->comment : QString();
}

// Renders the disabled-mode pixmap at 16, 32 and 48 pixels. Other sizes are scaled by QIcon from
// these three.
QIcon cutIcon(const QIcon& icon) {
  QIcon faded;
  for (int size : {16, 32, 48}) faded.addPixmap(icon.pixmap(size, size, QIcon::Disabled));
  return faded;
}

void QtShellClipboard::setData(const std::map<std::string, std::string>& formats) {
  // The system clipboard takes ownership of the QMimeData that toMimeData allocates.
  QGuiApplication::clipboard()->setMimeData(toMimeData(formats));
}

std::optional<std::string> QtShellClipboard::data(const std::string& mimeType) const {
  const QMimeData* mime = QGuiApplication::clipboard()->mimeData();
  const QString type = toQString(mimeType);
  // No clipboard content and a missing format both give nullopt. A format that is present but
  // holds no bytes gives an empty string, so callers can tell the two cases apart.
  if (mime == nullptr || !mime->hasFormat(type)) return std::nullopt;
  return mime->data(type).toStdString();
}

void QtShellClipboard::clear() { QGuiApplication::clipboard()->clear(); }

QMimeData* toMimeData(const std::map<std::string, std::string>& formats) {
  auto* mime = new QMimeData;
  // One MIME format is set per map entry, with the bytes copied unchanged.
  for (const auto& [type, bytes] : formats) {
    mime->setData(toQString(type), QByteArray::fromStdString(bytes));
  }
  return mime;
}

std::vector<std::string> droppedPaths(const QMimeData* data) {
  // A null drop carries no paths. A text/uri-list is parsed by the shell layer. Otherwise only
  // URLs that name local files are kept, and any other URL is dropped silently.
  if (data == nullptr) return {};
  if (data->hasFormat(shell::mime::kUriList)) {
    return shell::parseUriList(data->data(shell::mime::kUriList).toStdString());
  }
  // Some sources only offer URLs in a platform format that Qt converts.
  std::vector<std::string> paths;
  for (const QUrl& url : data->urls()) {
    if (url.isLocalFile()) paths.push_back(toStdString(url.toLocalFile()));
  }
  return paths;
}

shell::TDropEffect dropEffect(Qt::DropAction action) {
  switch (action) {
    case Qt::CopyAction:
      return shell::TDropEffect::Copy;
    case Qt::MoveAction:
    // A move that the target carries out still counts as a move for the model. IgnoreAction and
    // any other value become None.
    case Qt::TargetMoveAction:
      return shell::TDropEffect::Move;
    case Qt::LinkAction:
      return shell::TDropEffect::Link;
    default:
      return shell::TDropEffect::None;
  }
}

ShellKeyPress shellKey(const QKeyEvent& event) {
  using shell::TShellKey;
  ShellKeyPress press;
  // The modifiers are read apart from the key, so Ctrl+C arrives as key C with ctrl set. Keys not
  // listed keep TShellKey::Other.
  press.ctrl = event.modifiers().testFlag(Qt::ControlModifier);
  press.shift = event.modifiers().testFlag(Qt::ShiftModifier);
  switch (event.key()) {
    case Qt::Key_Delete:
      press.key = TShellKey::Delete;
      break;
    case Qt::Key_A:
      press.key = TShellKey::A;
      break;
    case Qt::Key_C:
      press.key = TShellKey::C;
      break;
    case Qt::Key_V:
      press.key = TShellKey::V;
      break;
    case Qt::Key_X:
      press.key = TShellKey::X;
      break;
    case Qt::Key_F2:
      press.key = TShellKey::F2;
      break;
    case Qt::Key_F5:
      press.key = TShellKey::F5;
      break;
    case Qt::Key_F10:
      press.key = TShellKey::F10;
      break;
    case Qt::Key_Backspace:
      press.key = TShellKey::Backspace;
      break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
      press.key = TShellKey::Enter;
      break;
    case Qt::Key_Menu:
      press.key = TShellKey::ContextMenu;
      break;
    default:
      break;
  }
  return press;
}

std::string execShellMenu(QWidget* parent, const QPoint& globalPos,
                          const std::vector<shell::TShellMenuItem>& own,
                          const std::vector<shell::TShellVerb>& verbs, bool properties) {
  // The keys that run the same verbs, shown beside them.
  static const std::map<std::string, QKeySequence> keys = {{"cut", QKeySequence::Cut},
                                                           {"copy", QKeySequence::Copy},
                                                           {"paste", QKeySequence::Paste},
                                                           {"delete", QKeySequence(Qt::Key_Delete)},
                                                           {"rename", QKeySequence(Qt::Key_F2)}};
  // With nothing to offer, no menu opens and the result is the same empty string as a dismissed
  // menu.
  if (own.empty() && verbs.empty()) return {};
  QMenu menu(parent);
  // QMenu::exec returns only the chosen action. These maps lead from that action back to the own
  // entry's index or to the verb's name.
  std::map<QAction*, std::size_t> ownActions;
  for (std::size_t i = 0; i < own.size(); ++i) {
    ownActions[menu.addAction(modelText(own[i].caption))] = i;
  }
  // The separator goes in only when both groups have entries, so a menu never starts or ends with
  // one.
  if (!own.empty() && !verbs.empty()) menu.addSeparator();
  std::map<QAction*, std::string> verbActions;
  for (const auto& verb : verbs) {
    QAction* action = menu.addAction(modelText(verb.caption));
    action->setEnabled(verb.enabled);
    if (auto key = keys.find(verb.verb); key != keys.end()) {
      action->setShortcut(key->second);
      action->setShortcutVisibleInContextMenu(true);
    }
    // The model's default verb is drawn bold and becomes the menu's default action.
    if (verb.isDefault) {
      QFont bold = action->font();
      bold.setBold(true);
      action->setFont(bold);
      menu.setDefaultAction(action);
    }
    verbActions[action] = verb.verb;
  }
  // Properties follows the verbs only when there are verbs, and is enabled by `properties`. Its
  // verb kPropertiesVerb lets the caller tell it apart from the model's verbs.
  if (!verbs.empty()) {
    menu.addSeparator();
    QAction* action = menu.addAction(QCoreApplication::translate("ShellViews", "Properties"));
    action->setEnabled(properties);
    verbActions[action] = kPropertiesVerb;
  }
  QAction* chosen = menu.exec(globalPos);
  if (chosen == nullptr) return {};
  if (auto entry = ownActions.find(chosen); entry != ownActions.end()) {
    // An own entry runs its click handler here and then returns empty, so the caller treats it
    // like a dismissed menu.
    if (own[entry->second].onClick) own[entry->second].onClick();
    return {};
  }
  auto verb = verbActions.find(chosen);
  return verb == verbActions.end() ? std::string() : verb->second;
}

void showItemProperties(QWidget* parent, const shell::ShellItem& item) {
  QDialog dialog(parent);
  dialog.setWindowTitle(
      QCoreApplication::translate("ShellViews", "%1 Properties").arg(toQString(item.displayName)));
  auto* layout = new QVBoxLayout(&dialog);
  auto* form = new QFormLayout;
  // Rows with an empty value are left out. The labels are marked with QT_TRANSLATE_NOOP for
  // extraction and translated here when the row is added.
  auto add = [&](const char* label, const QString& value) {
    if (value.isEmpty()) return;
    auto* text = new QLabel(value, &dialog);
    text->setTextInteractionFlags(Qt::TextSelectableByMouse);
    form->addRow(QCoreApplication::translate("ShellViews", label), text);
  };
  add(QT_TRANSLATE_NOOP("ShellViews", "Name:"), toQString(item.displayName));
  add(QT_TRANSLATE_NOOP("ShellViews", "Type:"), modelText(item.typeName));
  if (item.isFileSystem()) {
    const std::string path = shell::itemPath(item);
    // Keeps the path up to and including its last slash, so "/home/a/b.txt" gives "/home/a/". A
    // path without a slash makes rfind return npos, which +1 wraps to 0, so the text is empty and
    // the row is omitted.
    add(QT_TRANSLATE_NOOP("ShellViews", "Location:"),
        toQString(path.substr(0, path.rfind('/') + 1)));
  }
  // Folders get no size row. Files show the formatted size together with the exact byte count,
  // grouped as the user's locale groups digits.
  if (!item.folder) {
    add(QT_TRANSLATE_NOOP("ShellViews", "Size:"),
        QCoreApplication::translate("ShellViews", "%1 (%2 bytes)")
            .arg(toQString(shell::sizeText(item)),
                 QLocale().toString(static_cast<qlonglong>(item.size))));
  }
  add(QT_TRANSLATE_NOOP("ShellViews", "Changed:"), toQString(shell::changedText(item)));
  QStringList attributes;
  if (item.readOnly) attributes << QCoreApplication::translate("ShellViews", "Read-only");
  if (item.hidden) attributes << QCoreApplication::translate("ShellViews", "Hidden");
  if (item.link) attributes << QCoreApplication::translate("ShellViews", "Link");
  add(QT_TRANSLATE_NOOP("ShellViews", "Attributes:"), attributes.join(QStringLiteral(", ")));
  layout->addLayout(form);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, &dialog);
  // The Close button emits rejected, which closes the modal dialog and ends exec.
  QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
  layout->addWidget(buttons);
  dialog.exec();
}

std::size_t ShellItemIdHash::operator()(const shell::ShellItemId& id) const {
  // Equal identifiers always hash equal. The kind is mixed in so that the same path under
  // different kinds usually lands in a different bucket.
  return std::hash<std::string>()(id.path) * 31 + static_cast<std::size_t>(id.kind);
}

}  // namespace vaultine::gui
