#pragma once
// Screen readers read the pane through Qt's accessibility: an editable text
// with its value, caret and selection. Offsets there count UTF-16 characters
// of the converted text; the pane's own positions count code-page bytes.
#include <QString>
#include <cstddef>

namespace vcl {

class TTextPaneWidget;

// Registers the pane's accessibility with Qt; repeated calls do nothing more.
void InstallTextPaneAccessibility();
// A document position as the character offset that screen readers see.
std::size_t TextPaneUnitOffset(TTextPaneWidget& pane, std::size_t pos);
// The characters of the bytes [from, to) as screen readers get them in an
// event: at most ToldChars of them.
constexpr std::size_t ToldBytes = std::size_t{1} << 20;
QString TextPaneChars(TTextPaneWidget& pane, std::size_t from, std::size_t to);

}  // namespace vcl
