#include "text/MemoLines.h"

#include <climits>
#include <string_view>
#include <utility>

#include "platform/encoding/ByteScan.h"
#include "platform/encoding/CodePage.h"
#include "platform/system/Exceptions.h"
#include "platform/system/Streams.h"
#include "platform/vcl/StdCtrls.h"
#include "text/LineBreaks.h"

namespace vcl {

void TMemoLines::Clear() { memo_.Clear(); }

void TMemoLines::Insert(int, const std::string& s) {
  const char* end = s.data() + s.size();
  // The usual line: neither a NUL nor a line break inside.
  const char* stop = bytescan::FindAnyOf3(s.data(), end, '\0', '\n', '\n');
  if (stop == end) {
    memo_.InsertPlainLineAtTop(s);
    return;
  }
  // The pane cannot hold a NUL: the text ends before it, and then no line
  // break follows either.
  const char* nul = bytescan::FindByte(stop, end, '\0');
  if (nul != end) {
    memo_.InsertAtTop(std::string_view(s.data(), static_cast<std::size_t>(nul - s.data())));
    return;
  }
  memo_.InsertLineAtTop(s);
}

void TMemoLines::BeginUpdate() { memo_.BeginTopRun(); }
void TMemoLines::EndUpdate() { memo_.EndTopRun(); }

namespace {

// Reads the whole file with one request of its size, into address space with
// room for the text it widens into (every byte a lone line break at most
// doubles it). A size that a signed 32-bit count cannot express is more than
// the pane takes; a file that shrinks while it is read yields the bytes that
// were there.
TBigBuffer ReadWholeFile(TFileStream& stream) {
  const std::int64_t size = stream.Size();
  if (size > INT_MAX) throw EInvalidOperation("Text exceeds memo capacity");
  return stream.ReadRestToBuffer(2 * static_cast<std::size_t>(size > 0 ? size : 0));
}

}  // namespace

void TMemoLines::LoadFromFile(const std::string& fileName) {
  TFileStream stream(fileName);  // closed on every path when this returns
  memo_.BeginUpdate();
  struct TResume {
    TMemo& memo;
    ~TResume() { memo.EndUpdate(); }
  } resume{memo_};

  TCrLfText text = AdjustLineBreaks(ReadWholeFile(stream), CurrentCodePage().Kind == TCodePageKind::DoubleByte);
  const std::string_view bytes(text.Bytes.Data(), text.Bytes.Size());
  // The same text again changes nothing (the caret and the undo step stay).
  if (memo_.TextEquals(bytes)) return;
  if (!memo_.SetTextBuf(std::move(text))) throw EInvalidOperation("Text exceeds memo capacity");
}

void RegisterMemoLines() {
  TMemo::LinesFactory = [](TMemo& memo) { return std::make_unique<TMemoLines>(memo); };
}

}  // namespace vcl
