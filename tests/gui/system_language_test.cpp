// The system's parts of the window in the user's language: the open dialog
// and the text pane's context menu speak it through Qt's translations, the
// program's own texts stay as they are.
#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QLabel>
#include <QMenu>
#include <QTranslator>

#include <memory>

#include "FormFixture.h"
#include "platform/qt/SystemTranslations.h"
#include "platform/textpane/TextPaneWidget.h"

namespace velmora_test {
namespace {

struct TLanguageCase {
  const char* Locale;
  bool Translated;
  // The context menu, each entry's words as shown (access key marks dropped).
  QStringList Menu;
  // The keys shown beside the entries, as Qt names them in that language.
  QStringList Keys;
  // The open dialog: its buttons and the label over the folder list.
  const char* Open;
  const char* Cancel;
  const char* LookIn;
};

const TLanguageCase LanguageCases[] = {
    {"pl_PL", true, {"Cofnij", "Wytnij", "Skopiuj", "Wklej", "Usuń", "Zaznacz wszystko"},
     {"Ctrl+Z", "Ctrl+X", "Ctrl+C", "Ctrl+V", "", "Ctrl+A"}, "Otwórz", "Anuluj", "Szukaj w:"},
    {"de_DE", true, {"Rückgängig", "Ausschneiden", "Kopieren", "Einfügen", "Löschen", "Alles auswählen"},
     {"Strg+Z", "Strg+X", "Strg+C", "Strg+V", "", "Strg+A"}, "Öffnen",
     "Abbrechen", "Suchen in:"},
    {"C", false, {"Undo", "Cut", "Copy", "Paste", "Delete", "Select All"},
     {"Ctrl+Z", "Ctrl+X", "Ctrl+C", "Ctrl+V", "", "Ctrl+A"}, "Open", "Cancel", "Look in:"},
};

QString Shown(QString text) { return text.remove(u'&'); }

class SystemLanguageTest : public FormTest, public ::testing::WithParamInterface<TLanguageCase> {
 protected:
  void TearDown() override {
    for (QTranslator* translator : QCoreApplication::instance()->findChildren<QTranslator*>()) {
      QCoreApplication::removeTranslator(translator);
      delete translator;
    }
    FormTest::TearDown();
  }
};

TEST_P(SystemLanguageTest, DialogAndContextMenuSpeakTheUsersLanguage) {
  const TLanguageCase& c = GetParam();
  ASSERT_EQ(vcl::InstallSystemTranslations(QLocale(QString::fromLatin1(c.Locale))), c.Translated)
      << "Qt's translations for " << c.Locale << " (qt6-translations-l10n)";

  auto* pane = qobject_cast<vcl::TTextPaneWidget*>(Form1->Memo1->Handle());
  ASSERT_NE(pane, nullptr);
  pane->SetText("abc");
  std::unique_ptr<QMenu> menu(pane->CreateContextMenu(pane));
  QStringList words, keys;
  for (QAction* action : menu->actions()) {
    if (action->isSeparator()) continue;
    QStringList parts = action->text().split(u'\t');
    words << Shown(parts.value(0));
    keys << parts.value(1);
  }
  EXPECT_EQ(words, c.Menu);
  // The keys that do the same, as Qt's text widgets show them; Delete has none.
  EXPECT_EQ(keys, c.Keys);

  QString open, cancel, lookIn;
  QObject scope;
  WhenModal<QFileDialog>(&scope, [&](QWidget* modal) {
    if (auto* buttons = modal->findChild<QDialogButtonBox*>()) {
      if (auto* b = buttons->button(QDialogButtonBox::Open)) open = Shown(b->text());
      if (auto* b = buttons->button(QDialogButtonBox::Cancel)) cancel = Shown(b->text());
    }
    if (auto* label = modal->findChild<QLabel*>(QStringLiteral("lookInLabel"))) lookIn = Shown(label->text());
    CancelDialog(modal);
  });
  Form1->Wczytajpliktekstowyautomatycznie1->Action->trigger();
  QApplication::processEvents();
  EXPECT_EQ(open, QString::fromUtf8(c.Open));
  EXPECT_EQ(cancel, QString::fromUtf8(c.Cancel));
  EXPECT_EQ(lookIn, QString::fromUtf8(c.LookIn));
  // The program's own texts are not Qt's to translate.
  EXPECT_EQ(Form1->Wyjscie1->Action->text().toStdString(), "&Wyjście");
}

INSTANTIATE_TEST_SUITE_P(Languages, SystemLanguageTest, ::testing::ValuesIn(LanguageCases),
                         [](const auto& info) { return std::string(info.param.Locale); });

}  // namespace
}  // namespace velmora_test
