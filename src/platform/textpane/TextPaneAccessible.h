#pragma once
// Screen readers read the pane through Qt's accessibility: an editable text
// with its value, caret and selection. Offsets there count UTF-16 characters
// of the converted text; the pane's own positions count code-page bytes.
#include <cstddef>

namespace vcl {

class TTextPaneWidget;

// Registers the pane's accessibility with Qt; repeated calls do nothing more.
void InstallTextPaneAccessibility();
// A document position as the character offset that screen readers see.
std::size_t TextPaneUnitOffset(TTextPaneWidget& pane, std::size_t pos);

}  // namespace vcl
