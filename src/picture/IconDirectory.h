#pragma once
// The header and image directory of an icon file, and the choice of the one
// image that the icon shows.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace vcl {

// The 6-byte header: reserved, type (1 an icon file, 0 accepted too), image count.
struct TIconHeader {
  std::uint16_t Reserved = 0;
  std::uint16_t Type = 0;
  std::uint16_t Count = 0;
};
inline constexpr std::size_t IconHeaderSize = 6;
inline constexpr std::size_t IconDirEntrySize = 16;

// One 16-byte directory entry, as the choice and the image maker use it.
struct TIconDirEntry {
  int Width = 0;                // byte 0; a byte of 0 means 256
  int Height = 0;               // byte 1; a byte of 0 means 256
  std::uint32_t ColorCount = 0; // bytes 2 and 3; 0 means unlimited
  std::uint32_t BytesInRes = 0; // bytes 8 to 11: size of the image data
  std::uint32_t ImageOffset = 0;// bytes 12 to 15: offset from the start of the file
};

// The header, or nothing when fewer than 6 bytes are there.
std::optional<TIconHeader> ReadIconHeader(const std::uint8_t* data, std::size_t size);

// Every entry of the directory, or nothing when it lists no image or runs past
// the end of the bytes.
std::optional<std::vector<TIconDirEntry>> ReadIconDirectory(const std::uint8_t* data, std::size_t size);

// What the choice compares the entries with.
struct TIconChoiceRules {
  std::uint32_t DisplayColors = 0;  // 0: unlimited
  int StandardWidth = 32;
  int StandardHeight = 32;
};

// The index of the entry the icon shows; `entries` must not be empty. The first
// entry is the start; each later one replaces the choice when its colour count
// is not above the display's and not below the choice's, and in width and in
// height it is no farther from the standard size than the choice and, where it
// is larger than the standard size, not larger than the choice. So ties go to
// the later entry.
std::size_t ChooseIconImage(const std::vector<TIconDirEntry>& entries, const TIconChoiceRules& rules);

// The index of the largest entry (by width times height); among entries of
// one size the one of most colours, and of those the later one, as above.
// `entries` must not be empty.
std::size_t ChooseLargestIconImage(const std::vector<TIconDirEntry>& entries);

}  // namespace vcl
