#include "text/MemoLines.h"

#include <climits>
#include <cstring>
#include <new>

#include "platform/CodePage.h"
#include "platform/Exceptions.h"
#include "platform/StdCtrls.h"
#include "platform/Streams.h"
#include "text/LineBreaks.h"

namespace vcl {

void TMemoLines::Clear() { memo_.Clear(); }

void TMemoLines::Insert(int, const std::string& s) {
  // The pane cannot hold a NUL: the text ends before it, and then no line
  // break follows either.
  std::size_t nul = s.find('\0');
  if (nul != std::string::npos) {
    memo_.InsertAtTop(std::string_view(s).substr(0, nul));
    return;
  }
  memo_.InsertLineAtTop(s);
}

namespace {

// Reads the whole file with one request of its size. A size that a signed 32-bit
// count cannot express is more than the pane takes; a file that shrinks while
// it is read yields the bytes that were there.
std::string ReadWholeFile(TFileStream& stream) {
  std::int64_t size = stream.Size();
  if (size > INT_MAX) throw EInvalidOperation("Text exceeds memo capacity");
  std::string bytes;
  try {
    bytes.resize(static_cast<std::size_t>(size > 0 ? size : 0));
  } catch (const std::bad_alloc&) {
    OutOfMemoryError();
  }
  std::size_t got = 0;
  while (got < bytes.size()) {
    std::size_t n = stream.Read(bytes.data() + got, bytes.size() - got);
    if (n == 0) break;
    got += n;
  }
  bytes.resize(got);
  return bytes;
}

}  // namespace

void TMemoLines::LoadFromFile(const std::string& fileName) {
  TFileStream stream(fileName);  // closed on every path when this returns
  memo_.BeginUpdate();
  struct TResume {
    TMemo& memo;
    ~TResume() { memo.EndUpdate(); }
  } resume{memo_};

  std::string text = AdjustLineBreaks(ReadWholeFile(stream),
                                      CurrentCodePage().Kind == TCodePageKind::DoubleByte);
  if (std::size_t nul = text.find('\0'); nul != std::string::npos) text.resize(nul);
  if (text.size() == memo_.TextLength() && text == memo_.Text()) return;
  if (!memo_.SetTextBuf(std::move(text))) throw EInvalidOperation("Text exceeds memo capacity");
}

void RegisterMemoLines() {
  TMemo::LinesFactory = [](TMemo& memo) { return std::make_unique<TMemoLines>(memo); };
}

}  // namespace vcl
