/*
 * Splits a masked transfer with two raster operations into at most two passes, one for the pixels
 * the mask selects and one for the rest. Each pass pairs a full-size image with the operation that
 * draws it. Pixels belonging to the other half hold a value that leaves the destination alone, so
 * the two passes don't disturb each other. The mask must match the source in size, which
 * AlignedMask arranges when given the source's size.
 */
#include "platform/metafile/qt/MaskedTransfer.h"

#include <cmath>

#include "platform/metafile/RecordTypes.h"

namespace vcl::mf {

namespace {

constexpr QRgb White = 0xFFFFFFFFu, Black = 0xFF000000u;

// What one raster operation puts where the mask selects it, and how that is drawn.
enum class TOperand { None, Source, InverseSource, Black, White, Brush };
struct TOperation {
  TOperand Operand = TOperand::Source;
  std::uint32_t Rop = gdi::RopSrcCopy;  // RopSrcCopy: the operand over transparent pixels elsewhere
  QRgb Neutral = 0;                     // for the other operations: the pixel that changes nothing
};

// Reduces an operation index to an operand, the operation to draw it with and a neutral pixel.
// Operations not listed fall back to a plain copy of the source.
TOperation OperationOf(std::uint8_t index) {
  using gdi::RopIndex;
  switch (index) {
    case RopIndex(gdi::RopDstCopy): return {TOperand::None};
    case RopIndex(gdi::RopNotSrcCopy): return {TOperand::InverseSource};
    case RopIndex(gdi::RopBlackness): return {TOperand::Black};
    case RopIndex(gdi::RopWhiteness): return {TOperand::White};
    case RopIndex(gdi::RopPatCopy): return {TOperand::Brush};
    // White is neutral for AND, as black is for OR and exclusive or.
    case RopIndex(gdi::RopSrcAnd): return {TOperand::Source, gdi::RopSrcAnd, White};
    case RopIndex(gdi::RopSrcPaint): return {TOperand::Source, gdi::RopSrcPaint, Black};
    case RopIndex(gdi::RopSrcInvert): return {TOperand::Source, gdi::RopSrcInvert, Black};
    // This operation inverts the source before the OR, so white becomes 0 and changes nothing.
    case RopIndex(gdi::RopMergePaint): return {TOperand::Source, gdi::RopMergePaint, White};
    // The destination inverted: exclusive or with white.
    case RopIndex(gdi::RopDstInvert): return {TOperand::White, gdi::RopSrcInvert, Black};
    case RopIndex(gdi::RopPatInvert): return {TOperand::Brush, gdi::RopSrcInvert, Black};
    default: return {TOperand::Source};
  }
}

// OR with Black forces alpha to 255, which inversion would otherwise clear: 0xFF102030 inverts to
// 0x00EFDFCF and ends as 0xFFEFDFCF.
QRgb OperandPixel(TOperand operand, QRgb source, QRgb brush) {
  switch (operand) {
    case TOperand::InverseSource: return ~source | Black;
    case TOperand::Black: return Black;
    case TOperand::White: return White;
    case TOperand::Brush: return brush | Black;
    default: return source | Black;
  }
}

// The pass of one operation over the pixels whose mask bit is `selected`.
std::optional<TMaskedPass> Pass(const QImage& source, const QImage& mask, std::uint8_t index, bool selected,
                                QRgb brush) {
  const TOperation op = OperationOf(index);
  if (op.Operand == TOperand::None) return std::nullopt;
  const bool copy = op.Rop == gdi::RopSrcCopy;
  // Only a copy needs an alpha channel, to leave the other half transparent.
  QImage image(source.size(), copy ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32);
  if (image.isNull()) return std::nullopt;
  for (int y = 0; y < image.height(); ++y) {
    const auto* from = reinterpret_cast<const QRgb*>(source.constScanLine(y));
    const auto* bits = reinterpret_cast<const QRgb*>(mask.constScanLine(y));
    auto* to = reinterpret_cast<QRgb*>(image.scanLine(y));
    for (int x = 0; x < image.width(); ++x) {
      // Alpha is masked off, because opaque black is 0xFF000000 and would otherwise count as set.
      const bool set = (bits[x] & 0xFFFFFF) != 0;
      to[x] = set == selected ? OperandPixel(op.Operand, from[x], brush) : copy ? 0 : op.Neutral;
    }
  }
  return TMaskedPass{std::move(image), op.Rop};
}

}  // namespace

// Pixels the mask doesn't cover stay black, so they count as unselected and take the background
// operation. With an offset of 3, pixel 0 reads mask column 3; with -2, the first two columns stay
// black.
QImage AlignedMask(const TDibPart& mask, QSize size) {
  QImage aligned(size, QImage::Format_RGB32);
  if (aligned.isNull()) return aligned;
  aligned.fill(Qt::black);
  // The requested rectangle's first pixel within the decoded part.
  const int dx = static_cast<int>(std::lround(mask.Source.left())), dy = static_cast<int>(std::lround(mask.Source.top()));
  const QImage bits = mask.Image.convertToFormat(QImage::Format_RGB32);
  for (int y = 0; y < size.height(); ++y) {
    const int v = y + dy;
    if (v < 0 || v >= bits.height()) continue;
    const auto* from = reinterpret_cast<const QRgb*>(bits.constScanLine(v));
    auto* to = reinterpret_cast<QRgb*>(aligned.scanLine(y));
    for (int x = 0; x < size.width(); ++x) {
      const int u = x + dx;
      if (u >= 0 && u < bits.width()) to[x] = from[u];
    }
  }
  return aligned;
}

// The source is converted to 32 bits per pixel but the mask is read as it is, so it must already
// have that layout, as AlignedMask's result does.
std::vector<TMaskedPass> MaskedPasses(const QImage& source, const QImage& mask, std::uint32_t rop4, QRgb brush) {
  std::vector<TMaskedPass> passes;
  if (source.isNull() || mask.size() != source.size()) return passes;
  const QImage pixels = source.convertToFormat(QImage::Format_RGB32);
  // A half whose operation keeps the destination yields no pass, so source copy in front and
  // destination copy behind give just one.
  for (auto [index, selected] : {std::pair{gdi::ForegroundRopIndex(rop4), true},
                                 std::pair{gdi::BackgroundRopIndex(rop4), false}})
    if (auto pass = Pass(pixels, mask, index, selected, brush)) passes.push_back(std::move(*pass));
  return passes;
}

}  // namespace vcl::mf
