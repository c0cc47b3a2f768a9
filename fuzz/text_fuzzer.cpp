// The whole-text load's normalisation: any bytes give CR LF breaks only.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "platform/CodePage.h"
#include "text/LineBreaks.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view in(reinterpret_cast<const char*>(data), size);
  std::string out = vcl::AdjustLineBreaks(in, false);
  // Every CR is followed by LF and every LF follows a CR.
  for (std::size_t i = 0; i < out.size(); ++i) {
    if (out[i] == '\r' && (i + 1 == out.size() || out[i + 1] != '\n')) std::abort();
    if (out[i] == '\n' && (i == 0 || out[i - 1] != '\r')) std::abort();
  }
  vcl::SetCodePage("SHIFT_JIS");
  (void)vcl::AdjustLineBreaks(in, true);
  vcl::SetCodePage("UTF-8");
  return 0;
}
