// The window's languages. Every text of src/gui goes through Qt's tr();
// the texts that come from the Qt-free model (captions, statuses, message
// boxes) are translated where the window shows them, by modelText(). The
// compiled catalogues (resources/translations/*.ts, built by lrelease) are
// embedded in the program; the desktop's language picks one at start-up.
#pragma once

#include <QString>
#include <QStringList>
#include <QTranslator>
#include <memory>
#include <string>

namespace vaultine::gui {

// The catalogue names to try for the desktop's language, best first:
// each entry of LANGUAGE, then LC_ALL, LC_MESSAGES and LANG, each as
// "fr_FR" and then "fr". "C" and "POSIX" end the search (source texts).
QStringList wantedLanguages();

// Loads the first embedded catalogue of `languages` that exists and
// installs it in the application; null when none does (the source texts
// are shown). The translator stays installed while the pointer lives.
std::unique_ptr<QTranslator> installTranslation(const QStringList& languages = wantedLanguages());

// A model text as the window shows it: translated whole, or by its
// pattern when the model filled in a value (a file name, a count), or else
// line by line (a fixed first line above a list of files). Texts without a
// translation come back as they are.
QString modelText(const std::string& text);

// Every model text and pattern the catalogues cover (for the tests).
QStringList modelTextSources();

}  // namespace vaultine::gui
