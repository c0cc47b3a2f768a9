#pragma once
// What the window's description needs before the main window is made: the
// text pane's lines, the picture pane's holder and the JPEG kind, whose pixel
// format follows the screen's colour depth. The program, its window tests and
// its timing tools all start through here.
namespace vcl {

void RegisterProgramParts(int screenColorBits);
// At the end: the JPEG kind leaves the picture-kind table.
void UnregisterProgramParts();

}  // namespace vcl
