// The whole-text load's normalisation: any bytes give CR LF breaks only, and
// the load's form, widened in place in the file's buffer, gives the pane the
// same bytes up to the first NUL, with the offset of every line feed.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "platform/encoding/CodePage.h"
#include "text/LineBreaks.h"

namespace {

void CheckInPlace(std::string_view in, const std::string& whole, bool doubleByte) {
  vcl::TBigBuffer bytes = vcl::TBigBuffer::Reserve(2 * in.size());
  bytes.Resize(in.size());
  if (!in.empty()) std::memcpy(bytes.Data(), in.data(), in.size());
  vcl::TCrLfText text = vcl::AdjustLineBreaks(std::move(bytes), doubleByte);
  std::string_view got(text.Bytes.Data(), text.Bytes.Size());
  if (got != std::string_view(whole).substr(0, whole.find('\0'))) std::abort();
  std::size_t feeds = 0;
  for (std::size_t i = 0; i < got.size(); ++i) {
    if (got[i] != '\n') continue;
    if (feeds >= text.LineFeeds.size() || text.LineFeeds[feeds] != i) std::abort();
    ++feeds;
  }
  if (feeds != text.LineFeeds.size()) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view in(reinterpret_cast<const char*>(data), size);
  std::string out = vcl::AdjustLineBreaks(in, false);
  // Every CR is followed by LF and every LF follows a CR.
  for (std::size_t i = 0; i < out.size(); ++i) {
    if (out[i] == '\r' && (i + 1 == out.size() || out[i + 1] != '\n')) std::abort();
    if (out[i] == '\n' && (i == 0 || out[i - 1] != '\r')) std::abort();
  }
  CheckInPlace(in, out, false);
  vcl::SetCodePage("SHIFT_JIS");
  CheckInPlace(in, vcl::AdjustLineBreaks(in, true), true);
  vcl::SetCodePage("UTF-8");
  return 0;
}
