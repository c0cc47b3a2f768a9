// The reversed load into the real pane, whose lines arrive as a run and whose
// memory is backed ahead on another processor: what the pane shows after a
// failure part way, and after a whole load, is what inserting each line by
// itself shows, with and without the readier.
#include <gtest/gtest.h>

#include <memory>
#include <new>
#include <string>
#include <vector>

#include "linereader_fixture.h"
#include "platform/memory/PageReadier.h"
#include "platform/system/Exceptions.h"
#include "platform/textpane/TextPaneWidget.h"
#include "platform/vcl/StdCtrls.h"
#include "support/FailingAllocation.h"
#include "text/MemoLines.h"
#include "text/ReversedLoad.h"

namespace velmora_test {
namespace {

constexpr std::size_t MiB = std::size_t{1} << 20;

// Lines of 40 to 79 bytes, a NUL in every 1000th, about `bytes` in all: many
// requests of the reader, and memory readied ahead more than once.
std::string ManyLines(std::size_t bytes) {
  std::string text;
  text.reserve(bytes + 100);
  for (unsigned i = 0; text.size() < bytes; ++i) {
    std::string line = std::to_string(i) + std::string(40 + i % 40, static_cast<char>('a' + i % 26));
    if (i % 1000 == 999) line[5] = '\0';
    text += line + (i % 3 ? "\n" : "\r\n");
  }
  return text;
}

// Turns readiers on or off for one test, on again afterwards.
struct TReadierSwitch {
  explicit TReadierSwitch(bool on) { vcl::TPageReadier::Allow(on); }
  ~TReadierSwitch() { vcl::TPageReadier::Allow(true); }
};

// The text that inserting each line at the top by itself makes (as TPaneText,
// without building the text anew at each line).
class TLineByLine : public vcl::TStrings {
 public:
  void Clear() override { inserted_.clear(); }
  void Insert(int, const std::string& s) override { inserted_.push_back(s); }
  void LoadFromFile(const std::string&) override { ADD_FAILURE() << "the reversed load loads no whole file"; }
  std::string Text() const {
    std::string text;
    for (auto it = inserted_.rbegin(); it != inserted_.rend(); ++it) {
      const std::size_t nul = it->find('\0');
      text += nul == std::string::npos ? *it + "\r\n" : it->substr(0, nul);
    }
    return text;
  }

 private:
  std::vector<std::string> inserted_;
};

struct TPane {
  TPane() {
    vcl::RegisterMemoLines();
    Memo = std::make_unique<vcl::TMemo>(nullptr);
    Memo->Clear();
  }
  std::unique_ptr<vcl::TMemo> Memo;
};

// What a load through `source` leaves: the pane's text, and the message of
// the error it raised ("" for none).
struct TOutcome {
  std::string Text;
  std::string Error;
};

template <typename Lines, typename TextOf>
TOutcome Load(std::unique_ptr<vcl::TTextSource> source, const std::string& path, Lines& lines, TextOf textOf) {
  TOutcome outcome;
  vcl::TTextFile file(std::move(source));
  try {
    vcl::LoadReversed(file, path, lines);
  } catch (const vcl::EInOutError& e) {
    outcome.Error = e.Message();
  } catch (const std::bad_alloc&) {
    outcome.Error = "Out of memory";
  }
  EXPECT_EQ(file.Mode(), vcl::TTextFileMode::Closed);
  outcome.Text = textOf();
  return outcome;
}

TEST(ReversedLoadIntoThePane, ReadFailurePartWayShowsTheLinesBeforeIt) {
  TTempDir dir;
  const std::string path = dir.Write("many.txt", ManyLines(12 * MiB));
  const std::size_t requests = 12 * MiB / vcl::TTextFile::RequestSize + 1;
  for (bool readier : {true, false}) {
    TReadierSwitch allow(readier);
    // The first read, one in the middle, the last, and none.
    for (int failOnRead : {1, 2, static_cast<int>(requests / 2), static_cast<int>(requests), 0}) {
      SCOPED_TRACE("read " + std::to_string(failOnRead) + (readier ? ", readier on" : ", readier off"));
      TFaultySource::TLog log, expectedLog;
      TLineByLine expectedLines;
      const TOutcome expected = Load(std::make_unique<TFaultySource>(expectedLog, failOnRead, 23), path,
                                     expectedLines, [&] { return expectedLines.Text(); });
      TPane pane;
      const std::size_t askedBefore = vcl::TPageReadier::RangesAskedInAll();
      const TOutcome got = Load(std::make_unique<TFaultySource>(log, failOnRead, 23), path, *pane.Memo->Lines,
                                [&] { return pane.Memo->Text(); });
      EXPECT_EQ(got.Error, failOnRead ? "I/O error 23" : "");
      EXPECT_EQ(got.Error, expected.Error);
      EXPECT_EQ(got.Text.size(), expected.Text.size());
      EXPECT_TRUE(got.Text == expected.Text);
      EXPECT_EQ(log.Requests.size(), expectedLog.Requests.size());  // no read after the failed one
      EXPECT_EQ(log.Closes, 1);
      // The parallel path was taken where it could be, and only there.
      const bool readied = vcl::TPageReadier::RangesAskedInAll() > askedBefore;
      if (!readier) {
        EXPECT_FALSE(readied);
      } else if (failOnRead != 1 && failOnRead != 2 && vcl::TPageReadier::Worthwhile()) {
        EXPECT_TRUE(readied);
      }
    }
  }
}

TEST(ReversedLoadIntoThePane, MemoryRefusedPartWayShowsTheLinesBeforeIt) {
  TTempDir dir;
  // A line too long for the memory left, after many short ones (few enough
  // for the line-by-line reference to hold in one string).
  const std::string path = dir.Write("long.txt", ManyLines(MiB) + std::string(4 * MiB, 'x') + "\nlast\n");
  for (bool readier : {true, false}) {
    SCOPED_TRACE(readier ? "readier on" : "readier off");
    TReadierSwitch allow(readier);
    TPaneText expectedLines;
    TOutcome expected;
    {
      TFailingAllocation refuse(TFailing::FromSize, 2 * MiB);
      expected = Load(vcl::NewSharedReadSource(), path, expectedLines, [] { return std::string(); });
    }
    expected.Text = expectedLines.Text;
    TPane pane;
    TOutcome got;
    {
      TFailingAllocation refuse(TFailing::FromSize, 2 * MiB);
      got = Load(vcl::NewSharedReadSource(), path, *pane.Memo->Lines, [] { return std::string(); });
    }
    got.Text = pane.Memo->Text();
    EXPECT_EQ(got.Error, "Out of memory");
    EXPECT_EQ(got.Error, expected.Error);
    EXPECT_GT(got.Text.size(), MiB / 2);
    EXPECT_EQ(got.Text.size(), expected.Text.size());
    EXPECT_TRUE(got.Text == expected.Text);
  }
}

// A whole load gives the text of the line-by-line inserts, and the pane's
// caret ends where the last insert left it: after the first line.
TEST(ReversedLoadIntoThePane, WholeLoadReadsAsLinesInsertedOneByOne) {
  TTempDir dir;
  const std::string path = dir.Write("many.txt", ManyLines(3 * MiB) + "last line without an end");
  TLineByLine expected;
  vcl::LoadReversed(path, expected);
  TPane pane;
  pane.Memo->InsertLineAtTop("before");  // the load's own Clear is the command's; this stays below
  vcl::LoadReversed(path, *pane.Memo->Lines);
  EXPECT_TRUE(pane.Memo->Text() == expected.Text() + "before\r\n");
  auto* widget = dynamic_cast<vcl::TTextPaneWidget*>(pane.Memo->Handle());
  ASSERT_NE(widget, nullptr);
  EXPECT_EQ(widget->CaretPos(), std::string("last line without an end\r\n").size());
}

}  // namespace
}  // namespace velmora_test
