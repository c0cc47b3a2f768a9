#pragma once
// The frame of the program's message boxes where Qt draws the windows' frames
// itself (Wayland without the compositor's decorations, as under GNOME Shell
// and weston). Qt's own frame there carries minimize and maximize buttons
// whatever a window asks for; a message box has a close button only. There the
// box gets a frame of the program's own: the same title bar and borders, with
// the close button alone.
class QDialog;
class QWidget;

namespace vcl {

// True where Qt draws the frame of `window`, a window already shown.
bool QtDrawsTheFrame(const QWidget* window);

// Gives the box, not yet shown, the program's own frame.
void FrameAsAMessageBox(QDialog& box);

}  // namespace vcl
