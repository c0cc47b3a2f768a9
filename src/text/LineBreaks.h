#pragma once
// Line-break normalisation of the whole-text load: every CR LF, lone LF and
// lone CR becomes CR LF; all other bytes, NUL included, are copied.
#include <string>
#include <string_view>

#include "platform/encoding/CrLfText.h"
#include "platform/memory/BigBuffer.h"

namespace vcl {

// `doubleByte` makes a lead byte of the code page take the byte after it along,
// so that byte is never read as a CR or LF.
std::string AdjustLineBreaks(std::string_view text, bool doubleByte);

// The same over a file's bytes, in place, as the pane takes them: the text
// ends before its first NUL. `bytes` must have room for twice its size.
TCrLfText AdjustLineBreaks(TBigBuffer bytes, bool doubleByte);

}  // namespace vcl
