#pragma once
// Line-break normalisation of the whole-text load: every CR LF, lone LF and
// lone CR becomes CR LF; all other bytes, NUL included, are copied.
#include <string>
#include <string_view>

namespace vcl {

// `doubleByte` makes a lead byte of the code page take the byte after it along,
// so that byte is never read as a CR or LF.
std::string AdjustLineBreaks(std::string_view text, bool doubleByte);

}  // namespace vcl
