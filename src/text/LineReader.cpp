#include "text/LineReader.h"

#include <algorithm>
#include <cstring>

#include "platform/system/Exceptions.h"
#include "platform/system/FileAccess.h"
#include "platform/encoding/ByteScan.h"
#include "platform/system/SystemErrors.h"

namespace vcl {

namespace {

class TSharedReadSource : public TTextSource {
 public:
  int Open(const std::string& path) override { return file_.Open(path); }
  std::ptrdiff_t Read(void* buffer, std::size_t count, int* errorCode) override {
    return file_.Read(buffer, count, errorCode);
  }
  int Close() override { return file_.Close(); }

 private:
  TSharedReadFile file_;
};

// The first of LF, CR and (when `ctrlZ`) Ctrl-Z in [p, end), or end.
const char* FindLineStop(const char* p, const char* end, bool ctrlZ) {
  return bytescan::FindAnyOf3(p, end, '\n', '\r', ctrlZ ? TTextFile::CtrlZ : '\n');
}

}  // namespace

std::unique_ptr<TTextSource> NewSharedReadSource() { return std::make_unique<TSharedReadSource>(); }

TTextFile::TTextFile(std::unique_ptr<TTextSource> source)
    : source_(source ? std::move(source) : NewSharedReadSource()), buffer_(new char[RequestSize]) {}

TTextFile::~TTextFile() {
  if (mode_ != TTextFileMode::Closed) source_->Close();
}

void TTextFile::Assign(const std::string& name) {
  if (mode_ != TTextFileMode::Closed) Close();
  assigned_ = true;
  nameInvalid_ = 0;
  name_[0] = '\0';
  // The field holds a zero-terminated name: a longer one, or one with a zero
  // byte inside, cannot be opened under the name the user chose.
  if (name.size() >= NameSize) {
    nameInvalid_ = ERROR_FILENAME_EXCED_RANGE;
  } else if (name.find('\0') != std::string::npos) {
    nameInvalid_ = ERROR_PATH_NOT_FOUND;
  } else {
    std::memcpy(name_, name.data(), name.size());
    name_[name.size()] = '\0';
  }
}

void TTextFile::Reset() {
  if (!assigned_) {
    resultCode_ = ERROR_FILE_NOT_ASSIGNED;
    return;
  }
  if (mode_ != TTextFileMode::Closed) Close();  // reopening starts from the top
  bufPos_ = bufEnd_ = 0;
  CtrlZEndsText = true;
  if (nameInvalid_ != 0) {
    resultCode_ = nameInvalid_;
    return;
  }
  int code = source_->Open(name_);
  if (code != 0) {
    resultCode_ = code;
    return;
  }
  mode_ = TTextFileMode::Input;
}

bool TTextFile::CheckInput() {
  if (mode_ == TTextFileMode::Input) return true;
  resultCode_ = ERROR_FILE_NOT_OPEN;
  return false;
}

bool TTextFile::Fill() {
  bufPos_ = bufEnd_ = 0;
  int code = 0;
  std::ptrdiff_t count = source_->Read(buffer_.get(), RequestSize, &code);
  if (count < 0) {
    // A pipe whose writer has gone has simply ended.
    // A failed read that came without a code is the system's read fault.
    if (code != ERROR_BROKEN_PIPE) resultCode_ = code != 0 ? code : ERROR_READ_FAULT;
    return false;
  }
  bufEnd_ = std::min(static_cast<std::size_t>(count), RequestSize);
  return bufEnd_ > 0;
}

bool TTextFile::EofAfterBuffer() {
  if (!CheckInput()) return true;
  if (!HaveByte()) return true;
  return CtrlZEndsText && buffer_[bufPos_] == CtrlZ;
}

void TTextFile::ReadLn(std::string& line) {
  line.clear();
  if (!CheckInput()) return;
  for (;;) {
    if (!HaveByte()) return;  // the end of the file ends the line
    const char* p = buffer_.get() + bufPos_;
    const char* end = buffer_.get() + bufEnd_;
    const char* stop = FindLineStop(p, end, CtrlZEndsText);
    line.append(p, stop - p);
    bufPos_ = stop - buffer_.get();
    if (stop == end) continue;
    if (*stop == '\n') {
      ++bufPos_;
      return;
    }
    if (*stop == CtrlZ) return;  // stays on the Ctrl-Z, so the text has ended
    // A CR is never part of a line: before an LF it belongs to the line end,
    // anywhere else it is dropped. Either way it is skipped, and the LF that
    // may follow (in this request or the next) ends the line.
    ++bufPos_;
  }
}

void TTextFile::Close() {
  if (mode_ == TTextFileMode::Closed) {
    resultCode_ = ERROR_FILE_NOT_OPEN;
    return;
  }
  mode_ = TTextFileMode::Closed;
  bufPos_ = bufEnd_ = 0;
  int code = source_->Close();
  if (code != 0) resultCode_ = code;
}

int TTextFile::IOResult() {
  int code = resultCode_;
  resultCode_ = 0;
  return code;
}

std::string InOutErrorMessage(int code) {
  switch (code) {
    case ERROR_FILE_NOT_FOUND: return "File not found";
    case ERROR_PATH_NOT_FOUND: return "Invalid filename";
    case ERROR_TOO_MANY_OPEN_FILES: return "Too many open files";
    case ERROR_ACCESS_DENIED: return "File access denied";
    case ERROR_READ_BEYOND_EOF: return "Read beyond end of file";
    case ERROR_DISK_FULL: return "Disk full";
    case ERROR_INVALID_NUMERIC_INPUT: return "Invalid numeric input";
    default: return "I/O error " + std::to_string(code);
  }
}

void RaiseInOutError(TTextFile& file) {
  int code = file.IOResult();
  throw EInOutError(InOutErrorMessage(code), code);
}

void AssignFile(TTextFile& file, const std::string& name) {
  file.Assign(name);
  InOutResCheck(file);
}

void Reset(TTextFile& file) {
  file.Reset();
  InOutResCheck(file);
}

void CloseFile(TTextFile& file) {
  file.Close();
  InOutResCheck(file);
}

}  // namespace vcl
