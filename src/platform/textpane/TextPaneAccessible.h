#pragma once
// Screen readers read the pane through Qt's accessibility: an editable text
// with its value, caret and selection. Offsets there count UTF-16 characters
// of the converted text; the pane's own positions count code-page bytes.
#include <QString>
#include <cstddef>
#include <functional>

class QAccessibleEvent;

namespace vcl {

class TTextPaneWidget;

// Registers the pane's accessibility with Qt; repeated calls do nothing more.
void InstallTextPaneAccessibility();
// A document position as the character offset that screen readers see.
std::size_t TextPaneUnitOffset(TTextPaneWidget& pane, std::size_t pos);
// The characters of the bytes [from, to) as screen readers get them in an
// event: those of at most ToldBytes bytes.
constexpr std::size_t ToldBytes = std::size_t{1} << 20;
QString TextPaneChars(TTextPaneWidget& pane, std::size_t from, std::size_t to);

// Whether anyone hears the pane: a screen reader through Qt's bridge, or a
// probe. What the pane tells goes to both; a probe (tests watch there, where
// no desktop bridge runs) is set with a function and cleared with none.
bool TextPaneReadersListening();
void TellTextPaneReaders(QAccessibleEvent& event);
void SetTextPaneReaderProbe(std::function<void(QAccessibleEvent*)> probe);

}  // namespace vcl
