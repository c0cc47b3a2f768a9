#pragma once
// Fonts that window descriptions name after fonts this system does not have,
// and the font asked for in their place.
#include <string>

namespace vcl {

// The family to ask the system for when a description names `family`: a font
// of the same metrics where one is known ("MS Sans Serif" is DejaVu Sans:
// the text height of "0" is 13 pixels at 11 pixels in both), else `family`
// itself. Asking by name keeps the desktop's own default sans (Noto Sans,
// Cantarell, Liberation Sans, each of other metrics) out of the window.
std::string StandInFamily(const std::string& family);

}  // namespace vcl
