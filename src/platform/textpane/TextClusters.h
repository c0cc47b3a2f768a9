#pragma once
// Grapheme clusters in the pane's bytes: what a user sees as one character,
// and what Qt's text widgets move the caret over in one step (a letter with
// its accents, an emoji sequence, a flag, a Hangul syllable of jamo). A line
// break (CR LF) is one step; a step never leaves its line otherwise.
#include <cstddef>

namespace vcl {

class TTextDocument;
class TCharDecoder;

std::size_t NextClusterPos(const TTextDocument& doc, TCharDecoder& decoder, std::size_t pos);
std::size_t PrevClusterPos(const TTextDocument& doc, TCharDecoder& decoder, std::size_t pos);

}  // namespace vcl
