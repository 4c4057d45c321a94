// The program's title and desktop entry.
#include "gui/application_identity.h"

#include <QGuiApplication>
#include <QVariant>

namespace vaultine::gui {
namespace {

// The title is stored on the application object under this property name, and applicationTitle
// reads it back.
constexpr const char* kTitleProperty = "vaultineApplicationTitle";

}  // namespace

void setApplicationTitle(const std::string& title) {
  QGuiApplication::setDesktopFileName(kDesktopFileName);
  // The desktop file name is set even when no application exists yet, but the title is stored only
  // on a live instance.
  if (auto* app = QCoreApplication::instance()) {
    app->setProperty(kTitleProperty, QString::fromStdString(title));
  }
}

std::string applicationTitle() {
  auto* app = QCoreApplication::instance();
  // The result is empty with no application or before a title is set.
  return app ? app->property(kTitleProperty).toString().toStdString() : std::string();
}

}  // namespace vaultine::gui
