// The window's languages: choosing and loading the catalogue, and the
// look-up of the model's texts (listed in model_texts.cpp).
#include "gui/translations.h"

#include <QCoreApplication>
#include <QFile>
#include <QRegularExpression>
#include <optional>

namespace vaultine::gui {

QStringList modelTextPatterns();  // model_texts.cpp

namespace {

constexpr const char* kContext = "ModelText";

QString translated(const QString& text) {
  const QByteArray source = text.toUtf8();
  return QCoreApplication::translate(kContext, source.constData());
}

// One line: whole, else by its pattern (the filled-in values themselves
// looked up, for a reason given after a file name); nullopt when no
// pattern fits.
std::optional<QString> translatedLine(const QString& line) {
  if (line.trimmed().isEmpty()) return line;
  const QString whole = translated(line);
  if (whole != line) return whole;
  static const auto patterns = [] {
    std::vector<std::pair<QString, QRegularExpression>> all;
    for (const QString& pattern : modelTextPatterns()) {
      QString expression = QRegularExpression::escape(pattern);
      expression.replace(QStringLiteral("\\%1"), QStringLiteral("(.*?)"));
      expression.replace(QStringLiteral("\\%2"), QStringLiteral("(.*?)"));
      expression.replace(QStringLiteral("\\%3"), QStringLiteral("(.*?)"));
      all.emplace_back(pattern,
                       QRegularExpression(QRegularExpression::anchoredPattern(expression)));
    }
    return all;
  }();
  for (const auto& [pattern, expression] : patterns) {
    const QRegularExpressionMatch match = expression.match(line);
    if (!match.hasMatch()) continue;
    const QString target = translated(pattern);
    if (match.lastCapturedIndex() >= 3) {
      return target.arg(modelText(match.captured(1).toStdString()),
                        modelText(match.captured(2).toStdString()),
                        modelText(match.captured(3).toStdString()));
    }
    if (match.lastCapturedIndex() >= 2) {
      return target.arg(modelText(match.captured(1).toStdString()),
                        modelText(match.captured(2).toStdString()));
    }
    return target.arg(modelText(match.captured(1).toStdString()));
  }
  return std::nullopt;
}

void addLanguage(QStringList& languages, QString name) {
  name = name.section('.', 0, 0).section('@', 0, 0);
  if (name.isEmpty()) return;
  for (const QString& candidate : {name, name.section('_', 0, 0)}) {
    if (!languages.contains(candidate)) languages << candidate;
  }
}

}  // namespace

QStringList wantedLanguages() {
  QString locale;
  for (const char* variable : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    locale = qEnvironmentVariable(variable);
    if (!locale.isEmpty()) break;
  }
  const QString base = locale.section('.', 0, 0);
  // As gettext does: the C locale shows the program's own texts, whatever
  // LANGUAGE says.
  if (base.isEmpty() || base == QLatin1String("C") || base == QLatin1String("POSIX")) return {};
  QStringList languages;
  for (const QString& entry : qEnvironmentVariable("LANGUAGE").split(':', Qt::SkipEmptyParts)) {
    addLanguage(languages, entry);
  }
  addLanguage(languages, locale);
  return languages;
}

std::unique_ptr<QTranslator> installTranslation(const QStringList& languages) {
  for (const QString& language : languages) {
    const QString file = QStringLiteral(":/translations/vaultine_%1.qm").arg(language);
    if (!QFile::exists(file)) continue;
    auto translator = std::make_unique<QTranslator>();
    if (!translator->load(file)) continue;
    QCoreApplication::installTranslator(translator.get());
    return translator;
  }
  return nullptr;
}

QString modelText(const std::string& text) {
  const QString source = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
  if (source.isEmpty()) return source;
  if (auto line = translatedLine(source)) return *line;
  // Fixed lines around listed values: each line on its own, the line
  // breaks ("\n", or "\r" in the tray's texts) kept as they are.
  static const QRegularExpression lineBreak(QStringLiteral("[\r\n]"));
  QString result;
  qsizetype start = 0;
  while (start <= source.size()) {
    qsizetype end = source.indexOf(lineBreak, start);
    if (end < 0) end = source.size();
    const QString line = source.mid(start, end - start);
    result += end - start == source.size() ? line : translatedLine(line).value_or(line);
    if (end < source.size()) result += source[end];
    start = end + 1;
  }
  return result;
}

}  // namespace vaultine::gui
