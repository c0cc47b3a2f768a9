#include "picture/Icon.h"

#include "picture/FitSize.h"
#include "picture/IconDirectory.h"
#include "picture/IconResource.h"
#include "platform/icon/IconImage.h"
#include "platform/system/Exceptions.h"

namespace vcl {

const TGraphicClassInfo TIcon::Class = {"TIcon", nullptr, &CreateGraphic<TIcon>};

namespace {

constexpr std::uint16_t kTypeStandardIcon = 0;
constexpr std::uint16_t kTypeIconFile = 1;

TIconChoiceRules DisplayRules() {
  return TIconChoiceRules{DisplayColorCount(), SystemIconWidth, SystemIconHeight};
}

}  // namespace

TIcon::TIcon() { SetTransparent(true); }

void TIcon::LoadFromStream(TStream& stream) {
  std::vector<std::uint8_t> data = stream.ReadRest();
  auto header = ReadIconHeader(data.data(), data.size());
  if (!header) throw EReadError(SReadError);
  if (header->Type != kTypeStandardIcon && header->Type != kTypeIconFile)
    throw EInvalidGraphic("Icon image is not valid");

  data_ = std::move(data);
  loaded_ = true;
  type_ = header->Type;
  SetSizeFromEntry();
}

std::optional<TIconDirEntry> TIcon::ShownEntry() const {
  auto entries = ReadIconDirectory(data_.data(), data_.size());
  if (!entries) return std::nullopt;
  if (largestSide_ == 0) return (*entries)[ChooseIconImage(*entries, DisplayRules())];
  TIconDirEntry entry = (*entries)[ChooseLargestIconImage(*entries)];
  // The image maker scales the image's bits to the size the entry gives.
  const TSize size = ScaleToSide(entry.Width, entry.Height, largestSide_);
  entry.Width = size.Width;
  entry.Height = size.Height;
  return entry;
}

// The size is known once the directory allows a choice; whether the chosen
// image can be made is found out at the first draw.
void TIcon::SetSizeFromEntry() {
  state_ = TImageState::NotMade;
  image_ = TIconImage();
  width_ = height_ = 0;
  if (type_ == kTypeStandardIcon) {
    width_ = largestSide_ ? largestSide_ : SystemIconWidth;
    height_ = largestSide_ ? largestSide_ : SystemIconHeight;
  } else if (auto entry = ShownEntry()) {
    width_ = entry->Width;
    height_ = entry->Height;
  }
}

void TIcon::ShowLargestImage(int side) {
  largestSide_ = side;
  if (loaded_) SetSizeFromEntry();
}

void TIcon::MakeImage() {
  if (type_ == kTypeStandardIcon) {
    image_ = StandardApplicationIcon();
    if (largestSide_) image_ = CreateIconImage(image_.Colour, image_.Mask, width_, height_);
    return;
  }
  auto entry = ShownEntry();
  if (!entry) throw EOutOfResources(SOutOfResources);
  image_ = MakeIconImage(data_.data(), data_.size(), *entry);
}

void TIcon::Draw(TCanvas& canvas, const TRect& rect) {
  if (!loaded_) return;
  if (state_ == TImageState::NotMade) {
    // An icon that could not be made stays failed: its error is shown once,
    // and later paints draw nothing rather than raise the same error again
    // at every repaint of the pane.
    state_ = TImageState::Failed;
    MakeImage();
    state_ = TImageState::Made;
  }
  if (state_ == TImageState::Made) canvas.DrawIcon(rect.Left, rect.Top, image_);
}

}  // namespace vcl
