#pragma once
// The line reader of the reversed load: one text file open for reading, read in
// large requests and handed out line by line. Each
// operation only sets the reader's result code; the checked operations below
// (AssignFile, Reset, Eof, ReadLn, CloseFile) look at the code after each call
// and raise EInOutError, as the program calls them.
#include <climits>
#include <cstddef>
#include <memory>
#include <string>

namespace vcl {

// Where the reader's bytes come from. The program reads files through the
// sharing rule (TSharedReadFile); tests put a failing source in its place.
class TTextSource {
 public:
  virtual ~TTextSource() = default;
  // Returns 0 or the system error code.
  virtual int Open(const std::string& path) = 0;
  // Returns the count read (0 at the end), or -1 with the system code in *errorCode.
  virtual std::ptrdiff_t Read(void* buffer, std::size_t count, int* errorCode) = 0;
  // Returns 0 or the system error code.
  virtual int Close() = 0;
};

// The source the program uses: the file opened shared with readers only.
std::unique_ptr<TTextSource> NewSharedReadSource();

enum class TTextFileMode { Closed, Input };

class TTextFile {
 public:
  // The bytes asked for at a time. A system call per 128 bytes cost more
  // than everything else the reversed load does. The size cannot show in the
  // lines: a large read of a file that a writer changes meanwhile gives bytes
  // that 128-byte reads give too when the writer pauses between two of them,
  // and the reader takes a short count as "more may follow", never as the end.
  static constexpr std::size_t RequestSize = std::size_t{64} << 10;
  // The name field holds PATH_MAX bytes with the terminating zero.
  static constexpr std::size_t NameSize = PATH_MAX;
  static constexpr char CtrlZ = 0x1A;

  // Without a source the reader opens files through the sharing rule.
  explicit TTextFile(std::unique_ptr<TTextSource> source = nullptr);
  ~TTextFile();  // closes a file still open, dropping any failure
  TTextFile(const TTextFile&) = delete;
  TTextFile& operator=(const TTextFile&) = delete;

  // The unchecked operations: each sets ResultCode() on failure.
  // Names the file; a name that does not fit the field fails the open.
  void Assign(const std::string& name);
  // Opens the named file for reading with an empty buffer and Ctrl-Z on.
  void Reset();
  // True when no byte is left before the end of the file or a Ctrl-Z (while
  // the switch is on). Consumes nothing.
  bool Eof() {
    // Asked before every line: a byte waiting in the buffer of an open file
    // is answered here, the rest out of line.
    if (mode_ == TTextFileMode::Input && bufPos_ < bufEnd_) return CtrlZEndsText && buffer_[bufPos_] == CtrlZ;
    return EofAfterBuffer();
  }
  // The next line without its line end, of any length; the reader stops after
  // the line end, or at the Ctrl-Z that ended the line.
  void ReadLn(std::string& line);
  void Close();

  // The code of the last failure, 0 while all goes well.
  int ResultCode() const { return resultCode_; }
  // Returns the result code and resets it to 0.
  int IOResult();

  TTextFileMode Mode() const { return mode_; }
  const char* Name() const { return name_; }
  // Ctrl-Z ends the text while this is on; every open turns it on.
  bool CtrlZEndsText = true;

 private:
  // Refills the used-up buffer; false at the end of the file or on failure.
  bool Fill();
  // True when a byte is ready in the buffer, refilling it if needed.
  bool HaveByte() { return bufPos_ < bufEnd_ || Fill(); }
  bool CheckInput();
  bool EofAfterBuffer();

  std::unique_ptr<TTextSource> source_;
  TTextFileMode mode_ = TTextFileMode::Closed;
  bool assigned_ = false;
  int nameInvalid_ = 0;  // the open's code for a name the field cannot hold
  int resultCode_ = 0;
  std::size_t bufPos_ = 0;  // next unread byte
  std::size_t bufEnd_ = 0;  // bytes in the buffer
  std::unique_ptr<char[]> buffer_;
  char name_[NameSize] = {};
};

// The reader's own codes, besides the system's.
enum TTextFileErrorCode : int {
  ERROR_READ_BEYOND_EOF = 100,
  ERROR_DISK_FULL = 101,
  ERROR_FILE_NOT_ASSIGNED = 102,
  ERROR_FILE_NOT_OPEN = 103,
  ERROR_INVALID_NUMERIC_INPUT = 106,
};

// The message of the check for a result code ("File not found", "I/O error 32").
std::string InOutErrorMessage(int code);
// Resets the reader's result code (not 0) and raises EInOutError with it.
[[noreturn]] void RaiseInOutError(TTextFile& file);
// When the reader's result code is not 0: resets it and raises EInOutError.
// Inline, as it follows every line's Eof and ReadLn.
inline void InOutResCheck(TTextFile& file) {
  if (file.ResultCode() != 0) RaiseInOutError(file);
}

// The checked operations; the two called for every line are inline.
void AssignFile(TTextFile& file, const std::string& name);
void Reset(TTextFile& file);
inline bool Eof(TTextFile& file) {
  bool atEnd = file.Eof();
  InOutResCheck(file);
  return atEnd;
}
inline void ReadLn(TTextFile& file, std::string& line) {
  file.ReadLn(line);
  InOutResCheck(file);
}
void CloseFile(TTextFile& file);

}  // namespace vcl
