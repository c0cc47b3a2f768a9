// The pane with the world's scripts in view beside plain text: a typed key
// taken back by Backspace, and the caret stepped right and back, each key
// with the repaint it causes. Plain text is the reference: with shaped text
// in view, a key should cost at most twice as much.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <QKeyEvent>
#include <string>

#include "platform/encoding/CodePage.h"
#include "platform/textpane/TextPaneWidget.h"

namespace {

void App() {
  if (QCoreApplication::instance()) return;
  static int argc = 1;
  static char name[] = "textpane_scripts_bench";
  static char* argv[] = {name, nullptr};
  qputenv("QT_QPA_PLATFORM", "offscreen");
  new QApplication(argc, argv);
  vcl::SetCodePage("UTF-8");
}

const char* const Sentences[] = {
    "Zażółć gęślą jaźń, pchnąć w tę łódź jeża lub ośm skrzyń fig. ",
    "עברית היא שפה שמית, ממשפחת השפות האפרו-אסייתיות. ",
    "اللغة العربية هي أكثر اللغات السامية تحدثاً وإحدى أكثر اللغات انتشاراً في العالم. ",
    "हिन्दी विश्व की एक प्रमुख भाषा है एवं भारत की राजभाषा है। ",
    "বাংলা ভাষা দক্ষিণ এশিয়ার বঙ্গ অঞ্চলের মানুষের স্থানীয় ভাষা। ",
    "ภาษาไทยเป็นภาษาที่มีระดับเสียงของคำแน่นอนหรือวรรณยุกต์เช่นเดียวกับภาษาจีน ",
    "汉语是世界上使用人数最多的语言之一，也是联合国的六种官方语言之一。",
    "\u1100\u1161\u11A8\u1100\u1161\u11A8 \u1112\u1161\u11AB\u1100\u1173\u11AF ",
    "👨‍👩‍👧‍👦 👍🏽👍🏿 🇵🇱🇮🇱🇯🇵 e\u0301\u0323a\u0308\u0304 ",
};

// Lines of each script, short and long in turn; or plain lines of as many bytes.
std::string Text(bool scripts) {
  std::string text;
  for (int i = 0; i < 400; ++i) {
    std::string line;
    for (int k = 0; k <= i % 4; ++k) line += Sentences[i % 9];
    if (!scripts) {
      std::size_t bytes = line.size();
      line.clear();
      while (line.size() < bytes) line += "the quick brown fox jumps over the lazy dog ";
      line.resize(bytes);
    }
    text += line + "\r\n";
  }
  return text;
}

void Paint(vcl::TTextPaneWidget& pane) {
  QImage image(pane.size(), QImage::Format_RGB32);
  pane.render(&image);
}

void Press(vcl::TTextPaneWidget& pane, Qt::Key key, const QString& text = {}) {
  QKeyEvent event(QEvent::KeyPress, key, Qt::NoModifier, text);
  QApplication::sendEvent(&pane, &event);
  Paint(pane);
}

// A pane of 525 x 377 showing the text from line 36 on, the caret in the
// middle of line 39 (a Devanagari one when `scripts`).
void Ready(vcl::TTextPaneWidget& pane, bool scripts) {
  pane.resize(525, 377);
  pane.SetText(Text(scripts));
  std::size_t line = pane.Document().LineStart(39);
  std::size_t caret = line + (pane.Document().LineEnd(39) - line) / 2;
  while (caret > line && (static_cast<unsigned char>(pane.Document().ByteAt(caret)) & 0xC0) == 0x80) --caret;
  pane.SetSelection(caret, caret);
  QFocusEvent focus(QEvent::FocusIn, Qt::OtherFocusReason);
  QApplication::sendEvent(&pane, &focus);
  Paint(pane);
}

void BM_TypedKeyAndBackspace(benchmark::State& state) {
  App();
  vcl::TTextPaneWidget pane;
  Ready(pane, state.range(0) != 0);
  for (auto _ : state) {
    Press(pane, Qt::Key_X, QStringLiteral("x"));
    Press(pane, Qt::Key_Backspace);
  }
  state.SetLabel(state.range(0) ? "scripts in view" : "plain text in view");
}
BENCHMARK(BM_TypedKeyAndBackspace)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_CaretRightAndLeft(benchmark::State& state) {
  App();
  vcl::TTextPaneWidget pane;
  Ready(pane, state.range(0) != 0);
  for (auto _ : state) {
    Press(pane, Qt::Key_Right);
    Press(pane, Qt::Key_Left);
  }
  state.SetLabel(state.range(0) ? "scripts in view" : "plain text in view");
}
BENCHMARK(BM_CaretRightAndLeft)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace
