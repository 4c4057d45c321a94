// See window_keys.h. The filter sits on the application because the
// focus may be on any widget of the window, including ones made later
// (an in-place rename editor).
#include "gui/window_keys.h"

#include <QApplication>
#include <QKeyEvent>

namespace vaultine::gui {

WindowKeys::WindowKeys(QWidget* window, std::function<std::vector<QKeySequence>()> keys)
    : QObject(window), window_(window), keys_(std::move(keys)) {
  qApp->installEventFilter(this);
}

WindowKeys::~WindowKeys() { qApp->removeEventFilter(this); }

bool WindowKeys::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() != QEvent::ShortcutOverride) return false;
  auto* widget = qobject_cast<QWidget*>(watched);
  if (widget == nullptr || widget->window() != window_) return false;
  const auto* press = static_cast<QKeyEvent*>(event);
  const QKeySequence pressed(
      QKeyCombination(press->modifiers() & ~Qt::KeypadModifier, Qt::Key(press->key())));
  for (const QKeySequence& key : keys_()) {
    if (key.matches(pressed) != QKeySequence::ExactMatch) continue;
    // Not accepted: the widget does not keep the key, the shortcut runs.
    event->ignore();
    return true;
  }
  return false;
}

}  // namespace vaultine::gui
