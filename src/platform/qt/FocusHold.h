#pragma once
// The keyboard focus of the window the open dialog comes over, held back
// while the command the dialog serves runs. The window system hands the
// window back as the dialog closes, and Qt may take that up before the
// dialog's loop returns, giving the focus back at once: a screen reader told
// that the text pane has the focus, and then of the text a load puts there,
// reads the text out as if it were typed. Qt's own text widgets get a load's
// text before their focus returns.
class QWidget;

namespace vcl {

// Before the dialog: the window's focused control lets go of the focus and
// cannot take it until it is given back.
void HoldFocus(QWidget* window);
// Gives it back when the loop next runs, once the command is over.
void GiveFocusBackAfterCommand();
// Gives it back now, if it is held (before an error box, which comes back to
// the focus it finds).
void GiveFocusBack();

}  // namespace vcl
