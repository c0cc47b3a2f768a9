#pragma once
// The window and the application object. Their code is in qt/Form.cpp (the Qt
// window in qt/FormWindow.cpp) and qt/Application.cpp; the texts that need no
// window in Texts.cpp.
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "platform/system/Exceptions.h"
#include "platform/vcl/Controls.h"

namespace vcl {

class TMainMenu;

class TForm : public TWinControl {
 public:
  explicit TForm(TComponent* owner);
  ~TForm() override;

  std::string Caption;
  TColor Color = clBtnFace;
  TMainMenu* Menu = nullptr;

  QWidget* Handle() const override;
  void Show();
  // Every way of closing the window ends here: the application is asked to end.
  void Close();
  // The client area's scroll range (the panes' far edges).
  int RangeWidth() const;
  int RangeHeight() const;

  struct TImpl;
  TImpl& Impl() { return *impl_; }

 protected:
  // What the window description may name: component fields and handlers.
  template <typename T>
  void Publish(const std::string& name, T*& field) {
    fields_[name] = [&field](TComponent* c) {
      field = dynamic_cast<T*>(c);
      return field != nullptr;
    };
  }
  void PublishHandler(const std::string& name, TNotifyEvent handler) { handlers_[name] = std::move(handler); }
  // Builds the window from its stored description.
  void LoadDescription(const std::string& resourceName);

 private:
  friend class TFormLoader;
  std::map<std::string, std::function<bool(TComponent*)>> fields_;
  std::map<std::string, TNotifyEvent> handlers_;
  std::unique_ptr<TImpl> impl_;
};

// The application object: title, message loop, the error box.
class TApplication : public TComponent {
 public:
  explicit TApplication(const std::string& exeName);
  ~TApplication() override;

  std::string Title;
  TForm* MainForm = nullptr;

  template <typename F>
  void CreateForm(F*& reference) {
    reference = new F(this);
    if (!MainForm) MainForm = reference;
  }
  // Runs the message loop until the main window closes; returns the exit code.
  int Run();
  void Terminate();
  // The error box: the message (with the full-stop rule) under the title.
  void ShowException(const Exception& e);
  // Runs code that Qt called, turning every error into the error box.
  void Guard(const std::function<void()>& code) noexcept;
  // As Guard, for painting: the paint is finished first, and the box shows
  // right after it. Without an application object (a pane on its own in tests
  // and measurements) the error is dropped.
  static void GuardPaint(const std::function<void()>& code) noexcept;
};

extern TApplication* Application;

// The title from the program file's name: after the last "/", cut at the first
// ".", every character after the first lower-cased.
std::string TitleFromExeName(const std::string& exeName);
// The error box text: "." appended when the last byte is above ".".
std::string ErrorBoxText(const std::string& message);
// The start-up failure text: "Exception %s in module %s at %p." and the message
// on its own line, "." added unless it ends with one.
std::string ApplicationErrorText(const std::string& className, const std::string& module,
                                 const void* address, const std::string& message);

}  // namespace vcl
