#include "text/ReversedLoad.h"

#include <exception>

#include "text/LineReader.h"
#include "text/ReverseLine.h"

namespace vcl {

namespace {

// A failure between the open and the close leaves no file open behind it.
class TCloseOnFailure {
 public:
  explicit TCloseOnFailure(TTextFile& file) : file_(file) {}
  ~TCloseOnFailure() {
    if (file_.Mode() == TTextFileMode::Closed) return;
    file_.Close();
    file_.IOResult();  // the failure being raised is the one to report
  }
  TCloseOnFailure(const TCloseOnFailure&) = delete;
  TCloseOnFailure& operator=(const TCloseOnFailure&) = delete;

 private:
  TTextFile& file_;
};

// The lines gathered in an update reach the list also when a failure ends
// the load, so it shows every line inserted before it.
class TEndUpdate {
 public:
  explicit TEndUpdate(TStrings& lines) : lines_(lines) { lines_.BeginUpdate(); }
  ~TEndUpdate() noexcept(false) {
    if (std::uncaught_exceptions() == 0) {
      lines_.EndUpdate();
      return;
    }
    try {
      lines_.EndUpdate();
    } catch (...) {  // the failure being raised is the one to report
    }
  }
  TEndUpdate(const TEndUpdate&) = delete;
  TEndUpdate& operator=(const TEndUpdate&) = delete;

 private:
  TStrings& lines_;
};

}  // namespace

void LoadReversed(TTextFile& file, const std::string& fileName, TStrings& lines) {
  AssignFile(file, fileName);
  Reset(file);
  TCloseOnFailure guard(file);
  TEndUpdate update(lines);
  std::string line;
  std::string reversed;
  while (!Eof(file)) {
    ReadLn(file, line);
    ReverseLineInto(line, reversed);
    lines.Insert(0, reversed);
  }
  CloseFile(file);
}

void LoadReversed(const std::string& fileName, TStrings& lines) {
  TTextFile file;
  LoadReversed(file, fileName, lines);
}

}  // namespace vcl
