#include <QAbstractItemView>
#include <QApplication>
#include <QCompleter>
#include <QFileDialog>
#include <QFileIconProvider>
#include <QFileSystemModel>
#include <QLineEdit>
#include <QMimeDatabase>
#include <QPointer>
#include <QScreen>
#include <QSortFilterProxyModel>
#include <QTimer>

#include "platform/apart/DecoderProcess.h"
#include "platform/qt/FocusHold.h"
#include "platform/qt/WindowActivation.h"
#include "platform/vcl/Dialogs.h"
#include "platform/vcl/Forms.h"

namespace vcl {

namespace {

// Shows folders and the files that match the selected type's patterns, by the
// original system's rules rather than Qt's (case, "*.*").
class TPatternProxy : public QSortFilterProxyModel {
 public:
  std::string Patterns = "*";

 protected:
  bool filterAcceptsRow(int row, const QModelIndex& parent) const override {
    auto* model = qobject_cast<QFileSystemModel*>(sourceModel());
    if (!model) return true;
    QModelIndex index = model->index(row, 0, parent);
    if (model->isDir(index)) return true;
    return MatchesFilterPatterns(model->fileName(index).toStdString(), Patterns);
  }
};

// Names a listed file's type and icon from its name alone. The stock provider
// reads the first bytes of every file it lists to guess the type, and some
// regular files block a read for ever (/proc/kmsg): browsing to their folder
// would freeze the program, and reading some of them takes data from others.
class TNameOnlyIconProvider : public QFileIconProvider {
 public:
  QIcon icon(const QFileInfo& info) const override {
    QIcon fallback = QFileIconProvider::icon(info.isDir() ? Folder : File);
    return QIcon::fromTheme(MimeType(info).iconName(), fallback);
  }
  QString type(const QFileInfo& info) const override { return MimeType(info).comment(); }

 private:
  QMimeType MimeType(const QFileInfo& info) const { return mimes_.mimeTypeForFile(info, QMimeDatabase::MatchExtension); }
  QMimeDatabase mimes_;
};

// Keeps the name proposed from the last use selected in the name box, as the
// system's dialog shows it, so that a typed name replaces it. Qt's dialog sets
// the name again, unselected, once it has read the folder and marked the file
// there, and a window manager may give the dialog the focus only after that.
// Until the user first presses a key or a button in the box, the box selects
// all of its text whenever it gets the focus or the dialog sets the text.
class TProposedNameSelection : public QObject {
 public:
  explicit TProposedNameSelection(QLineEdit* edit) : QObject(edit), edit_(edit) {
    edit->installEventFilter(this);
    connect(edit, &QLineEdit::textChanged, this, [this] {
      if (edit_->hasFocus()) SelectAllLater();
    });
  }

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    switch (event->type()) {
      case QEvent::KeyPress:
      case QEvent::MouseButtonPress:
      case QEvent::InputMethod:
        userActed_ = true;
        break;
      case QEvent::FocusIn:
        SelectAllLater();
        break;
      default:
        break;
    }
    return false;
  }

 private:
  // After the line edit has finished its own handling of the change.
  void SelectAllLater() {
    if (userActed_) return;
    QMetaObject::invokeMethod(this, [this] {
      if (!userActed_) edit_->selectAll();
    }, Qt::QueuedConnection);
  }

  QLineEdit* edit_;
  bool userActed_ = false;
};

// The dialog, whose name box's list of completions is hidden before the
// dialog's window goes: the list is a popup standing on that window, and under
// Wayland a popup outliving its window ends the program in the window system's
// library. Return in the list is the usual way to confirm a name it offers,
// and the list hides itself only after the key's handling, which closes the
// dialog on its way. The list stays with the box all along: its handling of
// that key goes on after this, and an input method's commit as the window goes
// (Qt's Wayland plugin sends one on KWin) reaches the list, which hands it to
// the box. A list let go of here would hand it to no box and crash.
class TOpenFileDialog : public QFileDialog {
 public:
  using QFileDialog::QFileDialog;

 protected:
  void done(int result) override {
    if (auto* nameBox = findChild<QLineEdit*>(QStringLiteral("fileNameEdit")))
      if (QCompleter* completions = nameBox->completer()) completions->popup()->hide();
    QFileDialog::done(result);
  }
};

// On the monitor of the active window, centred across, a third of the free
// height above.
void Place(QFileDialog& dialog) {
  QWidget* active = QApplication::activeWindow();
  if (!active && Application && Application->MainForm) active = Application->MainForm->Handle();
  QScreen* screen = active ? active->screen() : QGuiApplication::primaryScreen();
  if (!screen) return;
  QRect monitor = screen->geometry();
  QSize size = dialog.size();
  dialog.move(monitor.left() + (monitor.width() - size.width()) / 2,
              monitor.top() + (monitor.height() - size.height()) / 3);
}

}  // namespace

bool TOpenDialog::Execute() {
  std::vector<TFilterPair> pairs = ParseFilter(Filter);
  QWidget* parent = Application && Application->MainForm ? Application->MainForm->Handle() : nullptr;
  TNameOnlyIconProvider iconProvider;  // outlives the dialog
  TOpenFileDialog dialog(parent);
  dialog.setObjectName("OpenDialog");
  dialog.setIconProvider(&iconProvider);
  dialog.setOption(QFileDialog::DontUseNativeDialog);
  dialog.setOption(QFileDialog::HideNameFilterDetails);
  dialog.setAcceptMode(QFileDialog::AcceptOpen);
  dialog.setFileMode(QFileDialog::AnyFile);  // the file need not exist
  dialog.setWindowModality(Qt::ApplicationModal);

  // Only the descriptions show; the patterns are applied by the proxy.
  QStringList names;
  for (std::size_t i = 0; i < pairs.size(); ++i)
    names << QString::fromUtf8(pairs[i].Description) + QStringLiteral(" (*)");
  auto* proxy = new TPatternProxy;
  dialog.setProxyModel(proxy);
  auto select = [&](int index) {
    if (index >= 0 && static_cast<std::size_t>(index) < pairs.size()) proxy->Patterns = pairs[index].Patterns;
    proxy->invalidate();
  };
  if (!names.isEmpty()) dialog.setNameFilters(names);
  int selected = FilterIndex - 1;
  if (selected >= 0 && selected < names.size()) dialog.selectNameFilter(names[selected]);
  else selected = 0;
  select(selected);
  // With the patterns hidden, the dialog reports a type by its description.
  auto positionOf = [&](const QString& filter) {
    for (int i = 0; i < names.size(); ++i)
      if (names[i] == filter || QString::fromUtf8(pairs[i].Description) == filter) return i;
    return -1;
  };
  QObject::connect(&dialog, &QFileDialog::filterSelected, [&](const QString& filter) { select(positionOf(filter)); });

  if (auto* nameBox = dialog.findChild<QLineEdit*>("fileNameEdit")) new TProposedNameSelection(nameBox);
  if (!FileName.empty()) dialog.selectFile(QString::fromUtf8(FileName));
  dialog.resize(dialog.sizeHint().expandedTo(QSize(600, 400)));
  Place(dialog);

  // The window that was active is active again before the command goes on;
  // its keyboard focus comes back once the command is over, after a load's
  // text.
  QPointer<QWidget> active = QApplication::activeWindow();
  if (!active) active = parent;
  HoldFocus(active);
  // A dialog on pictures has the decoders set themselves up while the user
  // chooses one: the picture is not kept waiting for them.
  bool onPictures = false;
  for (const TFilterPair& pair : pairs) onPictures = onPictures || PatternsNamePictures(pair.Patterns);
  if (onPictures) {
    PrepareDecoders();
    // Its first process ends within moments of the start: reaped then, not
    // left as a zombie while the user chooses.
    auto* settle = new QTimer(&dialog);
    QObject::connect(settle, &QTimer::timeout, settle, [settle] {
      if (SettleDecoders(true)) settle->stop();
    });
    settle->start(50);
  }
  bool confirmed = dialog.exec() == QDialog::Accepted;
  if (onPictures) SettleDecoders();
  ActivateAgain(active);
  GiveFocusBackAfterCommand();
  if (!confirmed || dialog.selectedFiles().isEmpty()) return false;
  // The name as bytes of the file system (Qt always uses UTF-8 for names).
  FileName = QFile::encodeName(dialog.selectedFiles().first()).toStdString();
  int index = positionOf(dialog.selectedNameFilter());
  FilterIndex = index >= 0 ? index + 1 : FilterIndex;
  return true;
}

}  // namespace vcl
