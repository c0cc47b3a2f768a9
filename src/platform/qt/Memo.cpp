/*
 * Puts the memo control on top of a text pane widget that holds the text. Lines comes from a
 * factory that must be registered before a memo is made. An insertion the pane refuses becomes an
 * exception, whereas SetTextBuf returns the pane's result for the caller to check.
 */
#include "platform/system/Exceptions.h"
#include "platform/textpane/TextPaneWidget.h"
#include "platform/vcl/StdCtrls.h"

namespace vcl {

std::function<std::unique_ptr<TStrings>(TMemo&)> TMemo::LinesFactory;

struct TMemo::TImpl {
  TTextPaneWidget* Pane = nullptr;
  bool InTopRun = false;
};

TMemo::TMemo(TComponent* owner) : TWinControl(owner), impl_(std::make_unique<TImpl>()) {
  // Without the text module's lines the program's commands would find none.
  if (!LinesFactory) throw EInvalidOperation("TMemo made before its lines were registered");
  impl_->Pane = new TTextPaneWidget;
  impl_->Pane->setObjectName("Memo");
  // The factory receives this memo, whose methods dereference Pane, so the pane has to exist by
  // now.
  Lines = LinesFactory(*this);
}

TMemo::~TMemo() { delete impl_->Pane; }

QWidget* TMemo::Handle() const { return impl_->Pane; }
void TMemo::Clear() { impl_->Pane->Clear(); }
std::string TMemo::Text() const { return impl_->Pane->Text(); }
std::size_t TMemo::TextLength() const { return impl_->Pane->TextLength(); }
bool TMemo::TextEquals(std::string_view bytes) const { return impl_->Pane->TextEquals(bytes); }
bool TMemo::SetTextBuf(TCrLfText text) { return impl_->Pane->SetText(std::move(text)); }
bool TMemo::SetTextBuf(std::string_view text) { return impl_->Pane->SetText(text); }
void TMemo::InsertAtTop(std::string_view bytes) {
  if (!impl_->Pane->InsertAtTop(bytes)) throw EInvalidOperation("Text exceeds memo capacity");
}
void TMemo::InsertLineAtTop(std::string_view line) {
  if (!impl_->Pane->InsertAtTop(line, "\r\n")) throw EInvalidOperation("Text exceeds memo capacity");
}
// Between BeginTopRun and EndTopRun the line joins the pane's run; otherwise it is inserted by
// itself with a CR LF after it.
void TMemo::InsertPlainLineAtTop(std::string_view line) {
  const bool fits = impl_->InTopRun ? impl_->Pane->AddLineToTopRun(line) : impl_->Pane->InsertAtTop(line, "\r\n");
  if (!fits) throw EInvalidOperation("Text exceeds memo capacity");
}
void TMemo::BeginTopRun() { impl_->InTopRun = true; }
// The flag does not count nesting: after two BeginTopRun calls, the first EndTopRun already
// returns plain lines to single insertion.
void TMemo::EndTopRun() {
  impl_->InTopRun = false;
  impl_->Pane->EndTopRun();
}
void TMemo::BeginUpdate() { impl_->Pane->BeginUpdate(); }
void TMemo::EndUpdate() { impl_->Pane->EndUpdate(); }

}  // namespace vcl
