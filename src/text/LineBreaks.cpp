/*
 * Hands both forms of the load's text to NormaliseLineBreaks, which share the lead-byte choice but
 * differ in what a NUL does.
 */
#include "text/LineBreaks.h"

#include <utility>

namespace vcl {

namespace {

TLeadByteRule LeadBytes(bool doubleByte) {
  return doubleByte ? TLeadByteRule::TakesAnyByte : TLeadByteRule::NoLeadBytes;
}

}  // namespace

std::string AdjustLineBreaks(std::string_view text, bool doubleByte) {
  return NormaliseLineBreaks(text, LeadBytes(doubleByte), TNulRule::Kept);
}

TCrLfText AdjustLineBreaks(TBigBuffer bytes, bool doubleByte) {
  // Moved, so the widening can use the buffer's spare room.
  return NormaliseLineBreaks(std::move(bytes), LeadBytes(doubleByte), TNulRule::EndsText);
}

}  // namespace vcl
