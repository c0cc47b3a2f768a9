#pragma once
// The text pane control (Qt-free interface). Its code is in qt/Memo.cpp, the
// pane itself in textpane/.
#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "platform/encoding/CrLfText.h"
#include "platform/vcl/Controls.h"

namespace vcl {

class TMemo : public TWinControl {
 public:
  explicit TMemo(TComponent* owner);
  ~TMemo() override;

  // The pane's lines; made by the factory the text module installs.
  std::unique_ptr<TStrings> Lines;
  static std::function<std::unique_ptr<TStrings>(TMemo&)> LinesFactory;

  QWidget* Handle() const override;
  void Clear();

  // The document, as bytes of the code page with CR LF between lines, no NUL.
  std::string Text() const;
  std::size_t TextLength() const;
  // Whether the document is these bytes, without a copy of it.
  bool TextEquals(std::string_view bytes) const;
  // Replaces the whole text (already normalised, NUL-free), taken over
  // without a copy. Returns false when the pane cannot take that much text.
  bool SetTextBuf(TCrLfText text);
  // The same for bytes held elsewhere (copied).
  bool SetTextBuf(std::string_view text);
  // Puts bytes before the first character; they already end with CR LF when
  // they are a whole line.
  void InsertAtTop(std::string_view bytes);
  // Puts a line and the CR LF that ends it before the first character.
  void InsertLineAtTop(std::string_view line);
  // The same for a line that holds no LF and no NUL.
  void InsertPlainLineAtTop(std::string_view line);
  // Lines put at the top one after another: between BeginTopRun and
  // EndTopRun, InsertPlainLineAtTop gathers each line in front of the text,
  // and the text takes all of them at EndTopRun (or at the next other insert)
  // as if each had been put by itself. The window is not repainted in
  // between either way: the command holds the event loop.
  void BeginTopRun();
  void EndTopRun();
  // Redrawing suspended until the matching EndUpdate, which repaints once.
  void BeginUpdate();
  void EndUpdate();

  // The largest text the pane takes.
  static constexpr std::size_t MaxCapacity = 2147483647;

  // The Qt side of the pane; opaque here.
  struct TImpl;
  TImpl& Impl() { return *impl_; }

 private:
  std::unique_ptr<TImpl> impl_;
};

}  // namespace vcl
