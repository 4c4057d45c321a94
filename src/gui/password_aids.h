// Helps for typing a password: the eye action that shows or hides a
// field's text, and the strength meter under the password field. The
// meter reads the field's text in memory only; nothing here keeps,
// copies for later or logs a password.
#pragma once

#include <QCoreApplication>
#include <QString>
#include <QWidget>

class QAction;
class QLabel;
class QLineEdit;
class QProgressBar;

namespace vaultine::gui {

enum class StrengthLevel { None, Weak, Fair, Strong };

struct StrengthEstimate {
  StrengthLevel level = StrengthLevel::None;
  double bits = 0;  // log2 of the guesses an attacker needs
};

// The estimate of a password typed in the window (its UTF-8 bytes, as
// the engines take a password that does not fit Windows-1252): below 10^6
// guesses weak, below 10^10 fair, strong above.
StrengthEstimate estimateStrength(const QString& password);

// "About 3 days to guess ..." for an estimate, at the rate of an attacker
// who tries ten thousand passwords a second.
QString timeToGuessText(double bits);

// Adds the show/hide eye to a password field; returns the action, which
// is checkable (checked: the text is shown).
QAction* addRevealAction(QLineEdit* field);

// The bar and word under the password field; tooltip: the time to guess.
class StrengthMeter : public QWidget {
  Q_DECLARE_TR_FUNCTIONS(StrengthMeter)

 public:
  explicit StrengthMeter(QWidget* parent = nullptr);
  void setPassword(const QString& password);
  StrengthLevel level() const { return level_; }

 private:
  QProgressBar* bar_;
  QLabel* word_;
  StrengthLevel level_ = StrengthLevel::None;
};

}  // namespace vaultine::gui
