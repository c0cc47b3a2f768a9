#pragma once
// Which window the window system activates around the program's modal windows
// (the open dialog, the error box), and when the program asks for it.
class QWidget;

namespace vcl {

// Called once the application exists: from then on the program asks the window
// system to activate a window only where it means to (see the source).
void AskActivationOnlyWhereMeant();

// After a modal window of the program has closed: the window that was active
// before it is active again before the program goes on, asked for at most once.
void ActivateAgain(QWidget* window);

}  // namespace vcl
