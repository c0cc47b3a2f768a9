/*
 * Builds a form from a window description held in a program resource, and passes placing, focus,
 * show and close calls on to the Qt widgets behind the form and its controls. LoadDescription
 * parses the resource and gives the tree to TFormLoader, which applies the form's settings,
 * creates the components, attaches the menu and scales the panes last. The loader reaches the
 * form's own code through two name tables, fields_ and handlers_, so both must be filled before
 * the description is loaded.
 */
#include <QApplication>
#include <QFile>
#include <QFontMetrics>
#include <QMenuBar>
#include <QScreen>
#include <cmath>

#include "platform/qt/FormWindow.h"
#include "platform/qt/QtCanvas.h"
#include "platform/system/Exceptions.h"
#include "platform/system/Streams.h"
#include "platform/vcl/Dialogs.h"
#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/FontStandIns.h"
#include "platform/vcl/FormDescription.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/Menus.h"
#include "platform/vcl/StdCtrls.h"

namespace vcl {

// The four fields are stored even without a widget, so they can be read back either way.
void TControl::SetBounds(int left, int top, int width, int height) {
  Left = left;
  Top = top;
  Width = width;
  Height = height;
  if (QWidget* w = Handle()) {
    // For a window, move() places the outer corner including the frame, whereas setGeometry()
    // would place the area inside it. A child has no frame and takes its position within its
    // parent.
    if (w->isWindow()) {
      w->move(left, top);
      w->resize(width, height);
    } else {
      w->setGeometry(left, top, width, height);
    }
  }
}

bool TWinControl::CanFocus() const { return Handle() && Handle()->isEnabled() && Handle()->focusPolicy() != Qt::NoFocus; }
void TWinControl::SetFocus() {
  if (Handle()) Handle()->setFocus(Qt::OtherFocusReason);
}
bool TWinControl::Focused() const { return Handle() && Handle()->hasFocus(); }

TForm::TForm(TComponent* owner) : TWinControl(owner), impl_(std::make_unique<TImpl>()) {
  impl_->Window = new TFormWindow(*this);
}

// The loop relies on a deleted component leaving the form's component list.
TForm::~TForm() {
  // Components (and their widgets) go before the window that parents them.
  while (!Components().empty()) delete Components().back();
  delete impl_->Window;
}

QWidget* TForm::Handle() const { return impl_->Window; }
int TForm::RangeWidth() const { return impl_->RangeWidth; }
int TForm::RangeHeight() const { return impl_->RangeHeight; }

void TForm::Show() {
  impl_->Window->show();
  impl_->Window->activateWindow();
  // The keyboard focus goes to the first control in tab order that can take it.
  TWinControl* first = nullptr;
  // Controls with a negative TabOrder are passed over. On a tie the strict comparison keeps the
  // earlier component: orders 2, 0, 0 pick the second one.
  for (TComponent* c : Components())
    if (auto* w = dynamic_cast<TWinControl*>(c); w && w->TabOrder >= 0 && w->CanFocus())
      if (!first || w->TabOrder < first->TabOrder) first = w;
  if (first) first->SetFocus();
}

void TForm::Close() { impl_->Window->close(); }

// Applies a window description to a form: its settings, then its components.
class TFormLoader {
 public:
  explicit TFormLoader(TForm& form) : form_(form) {}

  void Load(const TDescribedObject& root) {
    // Must come first: it measures the text height that ScaleControls divides by.
    ApplyFormProperties(root);
    for (const auto& child : root.Children) CreateChild(*child);
    if (const auto* menu = root.Find("Menu")) {
      // The menu is looked up by name, so the children must exist by now. A name that yields no
      // TMainMenu leaves the form without a menu bar.
      form_.Menu = dynamic_cast<TMainMenu*>(form_.FindComponent(menu->Text));
      if (form_.Menu) form_.Impl().Window->setMenuBar(new QMenuBar);
      if (form_.Menu) form_.Menu->Build(form_.Impl().Window->menuBar());
    }
    ScaleControls();
  }

 private:
  // The fallback stands in only for a missing property.
  static int Int(const TDescribedObject::TValue* v, int fallback) {
    return v ? static_cast<int>(v->Integer) : fallback;
  }

  void ApplyFormProperties(const TDescribedObject& root) {
    form_.Name = root.Name;
    form_.Caption = root.Find("Caption") ? root.Find("Caption")->Text : "";
    TFormWindow* window = form_.Impl().Window;
    window->setWindowTitle(QString::fromUtf8(form_.Caption));
    window->setObjectName(QString::fromStdString(form_.Name));
    // The form keeps its stored size; ScaleControls later resizes only the panes.
    form_.SetBounds(Int(root.Find("Left"), 0), Int(root.Find("Top"), 0), Int(root.Find("Width"), 0),
                    Int(root.Find("Height"), 0));
    QPalette palette = window->palette();
    palette.setColor(QPalette::Window, ToQColor(form_.Color));
    window->ScrollArea()->setPalette(palette);
    window->Client()->setPalette(palette);

    // The window's font, and the density rule: the font height follows the
    // screen's density; the panes follow the measured height of "0". The
    // density is the logical one, after the system's scaling of the window as
    // a whole: 96 on a screen at 200 %.
    std::string family = root.Find("Font.Name") ? root.Find("Font.Name")->Text : "";
    // The height is stored negative: -11, also the default, becomes 11 pixels.
    int height = -Int(root.Find("Font.Height"), -11);
    QScreen* screen = QGuiApplication::primaryScreen();
    double dpi = screen ? screen->logicalDotsPerInchY() : 96.0;
    // At 120 dpi, 11 pixels become 13.75, rounded to 14.
    if (std::lround(dpi) != 96) height = static_cast<int>(std::lround(height * dpi / 96.0));
    QFont font(QString::fromUtf8(StandInFamily(family)));
    font.setStyleHint(QFont::SansSerif);
    // Qt accepts only pixel sizes above zero.
    font.setPixelSize(std::max(1, height));
    window->Client()->setFont(font);
    // This is the font's full height, ascent plus descent, not that of a single glyph.
    textHeight_ = QFontMetrics(font).height();
  }

  void CreateChild(const TDescribedObject& d) {
    TComponent* c = nullptr;
    if (d.ClassName == "TImage") c = CreateImage(d);
    else if (d.ClassName == "TMemo") c = CreateMemo(d);
    else if (d.ClassName == "TMainMenu") c = CreateMenu(d);
    else if (d.ClassName == "TOpenDialog") c = new TOpenDialog(&form_);
    else if (d.ClassName == "TSaveDialog") c = new TSaveDialog(&form_);
    else throw EReadError("Class " + d.ClassName + " not found");
    c->Name = d.Name;
    if (auto* dialog = dynamic_cast<TOpenDialog*>(c); dialog && d.Find("Filter"))
      dialog->Filter = d.Find("Filter")->Text;
    Bind(d.Name, c);
  }

  // A name without an entry in the table is no error; the component then simply belongs to the
  // form.
  void Bind(const std::string& name, TComponent* c) {
    if (auto field = form_.fields_.find(name); field != form_.fields_.end()) field->second(c);
  }

  // The parent is set first, so that SetBounds treats the widget as a child and places it within
  // the client area. Setting a parent also hides a widget, hence the show() afterwards.
  void Place(TControl& control, const TDescribedObject& d) {
    control.Handle()->setParent(form_.Impl().Window->Client());
    control.SetBounds(Int(d.Find("Left"), 0), Int(d.Find("Top"), 0), Int(d.Find("Width"), 0),
                      Int(d.Find("Height"), 0));
    control.Handle()->show();
    controls_.push_back(&control);
  }

  TComponent* CreateImage(const TDescribedObject& d) {
    auto* image = new TImage(&form_);
    Place(*image, d);
    for (const auto& [property, value] : d.Properties) {
      if (property == "Picture.Data" && image->Picture) {
        QFile file(":/velmora/" + QString::fromStdString(value.Text));
        if (!file.open(QIODevice::ReadOnly)) throw EReadError("Resource " + value.Text + " not found");
        // The stream is built on a pointer into these bytes, so they stay in a variable that
        // outlives it.
        QByteArray bytes = file.readAll();
        TMemoryStream stream(reinterpret_cast<const std::uint8_t*>(bytes.constData()),
                             static_cast<std::size_t>(bytes.size()));
        image->Picture->ReadData(stream);
      } else if (property == "Stretch") {
        image->Stretch = value.Text == "True";
      }
    }
    return image;
  }

  TComponent* CreateMemo(const TDescribedObject& d) {
    auto* memo = new TMemo(&form_);
    Place(*memo, d);
    memo->TabOrder = Int(d.Find("TabOrder"), 0);
    if (const auto* lines = d.Find("Lines.Strings")) {
      std::string text;
      // The last line gets a line end too: "a" and "b" give "a\r\nb\r\n".
      for (const auto& line : lines->List) text += line + "\r\n";
      memo->SetTextBuf(std::move(text));
    }
    return memo;
  }

  TComponent* CreateMenu(const TDescribedObject& d) {
    auto* menu = new TMainMenu(&form_);
    for (const auto& child : d.Children) menu->Items.push_back(CreateMenuItem(*child));
    return menu;
  }

  // Submenus are built by recursion, yet the form is the owner at every depth. Children are bound
  // before their parent item.
  TMenuItem* CreateMenuItem(const TDescribedObject& d) {
    auto* item = new TMenuItem(&form_);
    item->Name = d.Name;
    if (const auto* caption = d.Find("Caption")) item->Caption = caption->Text;
    if (const auto* onClick = d.Find("OnClick")) {
      auto handler = form_.handlers_.find(onClick->Text);
      // Unlike an unbound name, an unknown handler stops the load.
      if (handler == form_.handlers_.end()) throw EReadError("Handler " + onClick->Text + " not found");
      item->OnClick = handler->second;
    }
    for (const auto& child : d.Children) item->Items.push_back(CreateMenuItem(*child));
    Bind(d.Name, item);
    return item;
  }

  // Panes scale with the measured text height against the stored 13 pixels;
  // the scroll range follows the panes' far edges.
  void ScaleControls() {
    int right = 0, bottom = 0;
    for (TControl* control : controls_) {
      if (textHeight_ != 13) {
        auto scale = [this](int v) { return static_cast<int>(std::lround(v * textHeight_ / 13.0)); };
        // Edges are scaled, not sizes, so that panes that touch still touch after rounding. With a
        // text height of 16, Left 15 and Width 15 span 18 to 37, and a neighbour at 30 starts at
        // 37; a width scaled alone would be 18 and end at 36.
        int l = scale(control->Left), t = scale(control->Top);
        int r = scale(control->Left + control->Width), b = scale(control->Top + control->Height);
        control->SetBounds(l, t, r - l, b - t);
      }
      // Read after SetBounds, so the range covers the scaled panes; without panes it is 0 by 0.
      right = std::max(right, control->Left + control->Width);
      bottom = std::max(bottom, control->Top + control->Height);
    }
    form_.Impl().RangeWidth = right;
    form_.Impl().RangeHeight = bottom;
    form_.Impl().Window->SetRange(right, bottom);
  }

  TForm& form_;
  int textHeight_ = 13;
  // Not owned here: the form owns the panes, and the loader lives only for one load.
  std::vector<TControl*> controls_;
};

// The form is untouched until the description has been parsed. An error thrown later, during Load,
// leaves the components already created with the form, which deletes them in its destructor.
void TForm::LoadDescription(const std::string& resourceName) {
  QFile file(":/velmora/" + QString::fromStdString(resourceName) + ".dfm");
  if (!file.open(QIODevice::ReadOnly)) throw EReadError("Resource " + resourceName + " not found");
  auto description = ParseFormDescription(file.readAll().toStdString());
  TFormLoader(*this).Load(*description);
}

}  // namespace vcl
