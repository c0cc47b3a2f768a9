#include "platform/qt/SystemTranslations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

namespace vcl {

bool InstallSystemTranslations(const QLocale& locale) {
  // qtbase_<lang>.qm holds the texts of Qt's widgets and dialogs; Debian ships
  // them in qt6-translations-l10n.
  auto* translator = new QTranslator(QCoreApplication::instance());
  if (!translator->load(locale, QStringLiteral("qtbase"), QStringLiteral("_"),
                        QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
    delete translator;
    return false;
  }
  return QCoreApplication::installTranslator(translator);
}

}  // namespace vcl
