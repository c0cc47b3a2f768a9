#pragma once
// The system's own parts in the user's language: the open dialog, the error
// box's button, the text pane's context menu. Qt's translations of its own
// texts serve them; the program's own texts are not translated.
#include <QLocale>

namespace vcl {

// Installs Qt's translations for the first of the locale's languages that has
// them (QLocale::system() reads LANGUAGE, LC_ALL, LC_MESSAGES and LANG), for
// the rest of the application's life. False when none was found: the English
// of Qt's sources then stands, as in the C locale.
bool InstallSystemTranslations(const QLocale& locale = QLocale::system());

}  // namespace vcl
