#pragma once
// Characters of the code page inside the pane's bytes: how long each one is,
// where the one before starts, and what it shows as. Only the bytes that the
// pane shows are ever decoded; a character that the code page does not define
// shows as U+FFFD.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/encoding/CodePage.h"

namespace vcl {

class TTextDocument;

class TCharDecoder {
 public:
  // Follows the code page in force; cheap when it did not change.
  void Refresh();
  TCodePageKind Kind() const { return kind_; }
  // Bytes below 0x80 are the ASCII characters, one UTF-16 unit each.
  bool AsciiIsAscii() const { return asciiSame_; }
  // Changes whenever the code page did, so that what was decoded can be dropped.
  std::uint64_t Generation() const { return generation_; }

  // Bytes taken by the character at p (1 to 4), never more than `avail` (> 0).
  std::size_t CharLength(const unsigned char* p, std::size_t avail) const;
  // The character of `length` bytes at p (as CharLength measured it).
  char32_t CharCode(const unsigned char* p, std::size_t length) { return DecodeOne(p, length); }

  // The bytes as UTF-16 for display. offsets[k] is the byte offset of unit k;
  // offsets holds one more entry, bytes.size(). Runs of ASCII are widened
  // directly; conversion through the code page happens once per distinct
  // character and is remembered.
  void Decode(std::string_view bytes, std::u16string& text, std::vector<std::uint32_t>& offsets);

  // Document positions: one character forwards or backwards; a CR LF pair is
  // one step; never inside a character of several bytes.
  std::size_t NextCharPos(const TTextDocument& doc, std::size_t pos) const;
  std::size_t PrevCharPos(const TTextDocument& doc, std::size_t pos) const;
  // The first character boundary at or after pos, for splitting long lines.
  std::size_t BoundaryAtOrAfter(const TTextDocument& doc, std::size_t pos) const;

 private:
  char32_t DecodeOne(const unsigned char* p, std::size_t length);
  // A position at or before pos that is surely a character boundary.
  std::size_t SafeBoundaryBefore(const TTextDocument& doc, std::size_t pos) const;

  std::string name_;
  bool ready_ = false;
  std::uint64_t generation_ = 0;
  TCodePageKind kind_ = TCodePageKind::SingleByte;
  bool leads_[256] = {};
  bool asciiSame_ = true;           // bytes below 0x80 are ASCII in this code page
  char32_t singles_[256] = {};      // 0 until first needed
  std::unordered_map<std::uint32_t, char32_t> pairs_;
};

}  // namespace vcl
