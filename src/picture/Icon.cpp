#include "picture/Icon.h"

#include "picture/DecodeApart.h"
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
  if (PicturesDecodedApart()) {
    LoadApart(stream);
    return;
  }
  std::vector<std::uint8_t> data = stream.ReadRest();
  auto header = ReadIconHeader(data.data(), data.size());
  if (!header) throw EReadError(SReadError);
  if (header->Type != kTypeStandardIcon && header->Type != kTypeIconFile)
    throw EInvalidGraphic("Icon image is not valid");

  data_ = std::move(data);
  apartBytes_ = TSealedMemory();
  loaded_ = true;
  type_ = header->Type;
  SetSizeFromEntry();
}

// The decoder reads the header and the directory as the lines above do, and
// says what they chose; a standard icon is the program's own.
void TIcon::LoadApart(TStream& stream) {
  TSealedMemory bytes = TSealedMemory::ReadRest(stream);
  const TDecoderReply reply = DecodeApart(bytes, {.Job = TDecoderJob::ReadIcon});
  RaiseAnswerFailure(reply.Answer);
  const TDecoderAnswer& answer = reply.Answer;
  if ((answer.IconType != kTypeStandardIcon && answer.IconType != kTypeIconFile) || answer.Width < 0 ||
      answer.Height < 0)
    throw EInvalidGraphic("The picture decoder gave an answer that is not valid");
  data_.clear();
  apartBytes_ = std::move(bytes);
  loaded_ = true;
  type_ = static_cast<std::uint16_t>(answer.IconType);
  state_ = TImageState::NotMade;
  image_ = TIconImage();
  width_ = answer.Width;
  height_ = answer.Height;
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
  if (apartBytes_.Valid()) {
    const TDecoderReply reply = DecodeApart(apartBytes_, {.Job = TDecoderJob::MakeIcon});
    RaiseAnswerFailure(reply.Answer);
    TIconImage image{TakeAnswerBitmap(reply, 0), TakeAnswerBitmap(reply, 1)};
    // The window draws only what it asked for: an icon of the chosen size,
    // 32-bit colours and a mask of the same size or none.
    if (image.Colour.Width() != width_ || image.Colour.Height() != height_ || image.Colour.BitsPerPixel() != 32 ||
        (!image.Mask.Empty() && (image.Mask.BitsPerPixel() != 1 || image.Mask.Width() != width_ ||
                                 image.Mask.Height() != height_)))
      throw EInvalidGraphic("The picture decoder gave an answer that is not valid");
    image_ = std::move(image);
    return;
  }
  auto entry = ShownEntry();
  if (!entry) throw EOutOfResources(SOutOfResources);
  image_ = MakeIconImage(data_.data(), data_.size(), *entry);
}

const TIconImage& TIcon::Image() {
  if (loaded_ && state_ == TImageState::NotMade) {
    // An icon that could not be made stays failed: its error is shown once,
    // and later paints draw nothing rather than raise the same error again
    // at every repaint of the pane.
    state_ = TImageState::Failed;
    MakeImage();
    state_ = TImageState::Made;
  }
  return image_;
}

void TIcon::Draw(TCanvas& canvas, const TRect& rect) {
  const TIconImage& image = Image();
  if (state_ == TImageState::Made) canvas.DrawIcon(rect.Left, rect.Top, image);
}

}  // namespace vcl
