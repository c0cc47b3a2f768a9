#include "picture/Icon.h"

#include "picture/IconDirectory.h"
#include "picture/IconResource.h"
#include "platform/Exceptions.h"
#include "platform/IconImage.h"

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
  state_ = TImageState::NotMade;
  image_ = TIconImage();
  width_ = height_ = 0;
  // The size is known now when the directory allows a choice; whether the
  // chosen image can be made is found out at the first draw.
  if (type_ == kTypeStandardIcon) {
    width_ = SystemIconWidth;
    height_ = SystemIconHeight;
  } else if (auto entries = ReadIconDirectory(data_.data(), data_.size())) {
    const TIconDirEntry& entry = (*entries)[ChooseIconImage(*entries, DisplayRules())];
    width_ = entry.Width;
    height_ = entry.Height;
  }
}

void TIcon::MakeImage() {
  if (type_ == kTypeStandardIcon) {
    image_ = StandardApplicationIcon();
    return;
  }
  auto entries = ReadIconDirectory(data_.data(), data_.size());
  if (!entries) throw EOutOfResources(SOutOfResources);
  const TIconDirEntry& entry = (*entries)[ChooseIconImage(*entries, DisplayRules())];
  image_ = MakeIconImage(data_.data(), data_.size(), entry);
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
