#pragma once
// The icon picture kind: Windows icon files. Loading keeps the file's bytes;
// the icon itself is made from one of its images at the first draw and drawn
// at its own size.
#include <cstdint>
#include <optional>
#include <vector>

#include "picture/Graphic.h"
#include "picture/IconDirectory.h"
#include "platform/apart/SealedMemory.h"
#include "platform/icon/IconImage.h"

namespace vcl {

class TIcon : public TGraphic {
 public:
  static const TGraphicClassInfo Class;
  TGraphicClass ClassType() const override { return &Class; }

  TIcon();

  // Keeps the rest of the stream. Fewer than 6 bytes raise EReadError
  // "Stream read error"; a type other than 0 or 1 raises EInvalidGraphic
  // "Icon image is not valid". Nothing else is tested here.
  void LoadFromStream(TStream& stream) override;
  // Makes the icon at the first call, then draws it at its own size at the
  // rectangle's top-left corner. An icon that cannot be made raises
  // EOutOfResources "Out of system resources" at that first call only.
  void Draw(TCanvas& canvas, const TRect& rect) override;
  // The size of the chosen image (32 x 32 for the standard icon); 0 x 0 while
  // the directory lists no image that could be chosen.
  int Width() const override { return width_; }
  int Height() const override { return height_; }
  // From now on the icon shows its largest image made `side` pixels on its
  // longer side (keeping its proportions, rows and columns repeated or
  // dropped), instead of the image the display's rules choose at its own size:
  // a thumbnail shows the most of an icon. The size is worked out again and
  // the image made at the next draw.
  void ShowLargestImage(int side);

  // Only an icon that has read nothing is empty: a loaded one is drawn, so that
  // an image that cannot be made is reported.
  bool Empty() const override { return !loaded_; }

  // The file's type field: 0 for the standard icon, 1 for an icon file.
  std::uint16_t FileType() const { return type_; }
  // The icon as drawn: made at the first call, as the first draw makes it,
  // raising what that raises; empty after a failure, and while nothing is loaded.
  const TIconImage& Image();

 private:
  enum class TImageState { NotMade, Made, Failed };

  void LoadApart(TStream& stream);
  void MakeImage();
  // The entry whose image the icon shows, at the size it is made: from the
  // directory of data_, or nothing when the directory allows no choice.
  std::optional<TIconDirEntry> ShownEntry() const;
  void SetSizeFromEntry();

  std::vector<std::uint8_t> data_;
  // A file loaded in a process that decodes apart: its bytes, which only a
  // decoder reads.
  TSealedMemory apartBytes_;
  bool loaded_ = false;
  std::uint16_t type_ = 0;
  int width_ = 0, height_ = 0;
  int largestSide_ = 0;  // 0: the display's rules choose, at the image's own size
  TImageState state_ = TImageState::NotMade;
  TIconImage image_;
};

}  // namespace vcl
