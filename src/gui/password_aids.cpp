// Password aids: the eye action, the strength estimate and its meter.
#include "gui/password_aids.h"

#include <zxcvbn.h>

#include <QAction>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QProgressBar>
#include <cmath>

#include "platform/secrets.h"

namespace vaultine::gui {
namespace {

// An open eye; crossed out when the text is hidden.
QIcon eyeIcon(const QColor& colour, bool crossed) {
  // Drawn at 32 by 32 on a transparent pixmap so the field's background shows around the eye;
  // QIcon scales it to the size the action is shown at.
  QPixmap pixmap(32, 32);
  pixmap.fill(Qt::transparent);
  QPainter p(&pixmap);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(QPen(colour, 2.5));
  QPainterPath lids;
  // Two quadratic curves join the corners (3,16) and (29,16), one pulled towards (16,2) and one
  // towards (16,30). A quadratic curve reaches only half way to its control point, so the lids
  // peak at y 9 and y 23 (0.25·16 + 0.5·2 + 0.25·16 = 9).
  lids.moveTo(3, 16);
  lids.quadTo(16, 2, 29, 16);
  lids.quadTo(16, 30, 3, 16);
  p.drawPath(lids);
  // The brush is set only after the lids are drawn, so the outline stays hollow and only the pupil
  // is filled.
  p.setBrush(colour);
  p.drawEllipse(QPointF(16, 16), 4.5, 4.5);
  // The stroke crosses the whole eye from lower left to upper right with the same 2.5-wide pen.
  if (crossed) p.drawLine(6, 27, 26, 5);
  return QIcon(pixmap);
}

}  // namespace

StrengthEstimate estimateStrength(const QString& password) {
  // An empty field gives level None and 0 bits, which the meter shows as an empty bar with no word
  // and no tooltip.
  if (password.isEmpty()) return {};
  // The estimate's work grows fast with the length, and a field takes
  // 10000 characters: the first 128 decide (a longer password is at least
  // as strong as its start).
  constexpr qsizetype kEstimatedLength = 128;
  QByteArray bytes = password.left(kEstimatedLength).toUtf8();
  const double bits = ZxcvbnMatch(bytes.constData(), nullptr, nullptr);
  // The copy was made for the estimate only.
  platform::wipeBytes(bytes.data(), static_cast<std::size_t>(bytes.size()));
  // The thresholds in bits: 10^6 is about 2^19.93 and 10^10 about 2^33.22. So 20 bits (1048576
  // guesses) is Fair, 19 bits is Weak, and from about 33.3 bits on the level is Strong.
  const double guesses = std::pow(2.0, bits);
  StrengthEstimate estimate;
  estimate.bits = bits;
  estimate.level = guesses < 1e6    ? StrengthLevel::Weak
                   : guesses < 1e10 ? StrengthLevel::Fair
                                    : StrengthLevel::Strong;
  return estimate;
}

QString timeToGuessText(double bits) {
  constexpr double kGuessesPerSecond = 1e4;
  // With 30 bits: 2^30 / 10^4 ≈ 107374 seconds.
  const double seconds = std::pow(2.0, bits) / kGuessesPerSecond;
  struct Unit {
    double seconds;
    const char* text;
  };
  // Ordered from the largest unit down, so the first unit not longer than the time wins. A century
  // counts 100 years of 365.25 days.
  static const Unit units[] = {
      {3155760000.0, QT_TRANSLATE_NOOP("StrengthMeter", "About %1 centuries to guess")},
      {31557600.0, QT_TRANSLATE_NOOP("StrengthMeter", "About %1 years to guess")},
      {86400.0, QT_TRANSLATE_NOOP("StrengthMeter", "About %1 days to guess")},
      {3600.0, QT_TRANSLATE_NOOP("StrengthMeter", "About %1 hours to guess")},
      {60.0, QT_TRANSLATE_NOOP("StrengthMeter", "About %1 minutes to guess")},
      {1.0, QT_TRANSLATE_NOOP("StrengthMeter", "About %1 seconds to guess")},
  };
  const QString rate =
      QCoreApplication::translate("StrengthMeter", "at ten thousand guesses a second");
  // The cut-off of 10^6 centuries is about 3.16·10^15 seconds, reached from about 64.8 bits at
  // this rate.
  if (seconds >= 1e6 * units[0].seconds) {
    return QCoreApplication::translate("StrengthMeter", "Far beyond a million centuries to guess") +
           ' ' + rate;
  }
  for (const Unit& unit : units) {
    if (seconds < unit.seconds) continue;
    // With 107374 seconds, days is the first unit that fits: 107374 / 86400 ≈ 1.24, which rounds
    // to "About 1 days to guess". Rounding can also give, for example, "About 24 hours" for 23.6
    // hours.
    const auto count = static_cast<qlonglong>(std::llround(seconds / unit.seconds));
    return QCoreApplication::translate("StrengthMeter", unit.text).arg(count) + ' ' + rate;
  }
  // Reached only below one second, that is below log2(10^4) ≈ 13.3 bits.
  return QCoreApplication::translate("StrengthMeter", "Less than a second to guess") + ' ' + rate;
}

QAction* addRevealAction(QLineEdit* field) {
  const QColor colour = field->palette().color(QPalette::Text);
  // The colour is read from the field's palette once, here; the icons keep it even if the palette
  // changes later.
  auto* action = field->addAction(eyeIcon(colour, true), QLineEdit::TrailingPosition);
  action->setObjectName(field->objectName() + QStringLiteral("Reveal"));
  action->setCheckable(true);
  const auto show = [field, action, colour](bool shown) {
    field->setEchoMode(shown ? QLineEdit::Normal : QLineEdit::Password);
    action->setIcon(eyeIcon(colour, !shown));
    action->setText(shown ? StrengthMeter::tr("Hide the password")
                          : StrengthMeter::tr("Show the password"));
    action->setToolTip(action->text());
  };
  // Called once before the connection exists, so the field starts in Password mode with the
  // crossed eye and "Show the password". This matches the unchecked state of the new checkable
  // action.
  show(false);
  // With the field as context object, the connection ends when the field is destroyed, so the
  // lambda never touches a deleted field.
  QObject::connect(action, &QAction::toggled, field, show);
  return action;
}

StrengthMeter::StrengthMeter(QWidget* parent) : QWidget(parent) {
  setObjectName("PasswordStrength");
  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(2, 0, 2, 0);
  bar_ = new QProgressBar(this);
  bar_->setObjectName("PasswordStrengthBar");
  // The range 0 to 3 matches the int values of None to Strong, so setPassword() fills the bar by a
  // third for each level.
  bar_->setRange(0, 3);
  bar_->setValue(0);
  bar_->setTextVisible(false);
  bar_->setMaximumHeight(8);
  bar_->setAccessibleName(tr("Password strength"));
  word_ = new QLabel(this);
  word_->setObjectName("PasswordStrengthText");
  // Six M's wide, so the label keeps at least that width whichever word it shows and the bar is
  // not squeezed when the word changes.
  word_->setMinimumWidth(fontMetrics().horizontalAdvance(QStringLiteral("MMMMMM")));
  layout->addWidget(bar_, 1);
  layout->addWidget(word_);
  setAccessibleName(tr("Password strength"));
}

void StrengthMeter::setPassword(const QString& password) {
  const StrengthEstimate estimate = estimateStrength(password);
  level_ = estimate.level;
  // Indexed by the level's int value; entry 0 stands for None and is never shown. QT_TR_NOOP marks
  // the words in this class's context so that tr() below finds them.
  static const char* const words[] = {"", QT_TR_NOOP("weak"), QT_TR_NOOP("fair"),
                                      QT_TR_NOOP("strong")};
  static const char* const colours[] = {"", "#c0392b", "#d68910", "#1e8449"};
  const int n = static_cast<int>(level_);
  bar_->setValue(n);
  // For None the style sheet is cleared, giving the chunk back its default look.
  bar_->setStyleSheet(n == 0 ? QString()
                             : QStringLiteral("QProgressBar::chunk { background: %1; }")
                                   .arg(QLatin1String(colours[n])));
  word_->setText(n == 0 ? QString() : tr(words[n]));
  const QString tip = n == 0 ? QString() : timeToGuessText(estimate.bits);
  setToolTip(tip);
  bar_->setToolTip(tip);
  word_->setToolTip(tip);
  // For example "weak. About 2 minutes to guess at ten thousand guesses a second"; empty when
  // there is no password.
  setAccessibleDescription(n == 0 ? QString() : word_->text() + QStringLiteral(". ") + tip);
}

}  // namespace vaultine::gui
