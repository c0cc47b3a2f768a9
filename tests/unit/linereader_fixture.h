#pragma once
// Helpers for the line reader and reversed-load tests: a temporary folder with
// files written byte for byte, lists that record what the load inserted, a
// source whose reads fail on demand, and a guard for the code page.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/encoding/CodePage.h"
#include "platform/vcl/Classes.h"
#include "text/LineReader.h"

namespace velmora_test {

// A fresh folder under the system's temporary folder, removed with its files.
class TTempDir {
 public:
  TTempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "velmora-lines-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) ADD_FAILURE() << "mkdtemp failed";
    path_ = pattern;
  }
  ~TTempDir() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  std::string Path(const std::string& name) const { return path_ + "/" + name; }
  // Writes `bytes` exactly as given and returns the file's path.
  std::string Write(const std::string& name, const std::string& bytes) const {
    std::string path = Path(name);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    EXPECT_TRUE(out.good()) << path;
    return path;
  }

 private:
  std::string path_;
};

// Keeps every string that Insert got, in call order, and the list they make.
class TRecordingStrings : public vcl::TStrings {
 public:
  void Clear() override { Lines.clear(); }
  void Insert(int index, const std::string& s) override {
    // A reader that never reaches the end fails the test instead of hanging it.
    if (Inserted.size() >= MaxInserts) throw std::runtime_error("the load does not end");
    Inserted.push_back(s);
    Lines.insert(Lines.begin() + index, s);
  }
  void LoadFromFile(const std::string&) override { ADD_FAILURE() << "the reversed load loads no whole file"; }

  std::vector<std::string> Inserted;
  std::vector<std::string> Lines;
  static constexpr std::size_t MaxInserts = 5000;
};

// The pane's text as the insert operation builds it: a string is taken up to its
// first NUL, and a string that had a NUL gets no CR LF after it.
class TPaneText : public vcl::TStrings {
 public:
  void Clear() override { Text.clear(); }
  void Insert(int index, const std::string& s) override {
    EXPECT_EQ(index, 0);
    std::size_t nul = s.find('\0');
    Text = (nul == std::string::npos ? s + "\r\n" : s.substr(0, nul)) + Text;
  }
  void LoadFromFile(const std::string&) override { ADD_FAILURE() << "the reversed load loads no whole file"; }

  std::string Text;
};

// Reads a real file through the sharing rule, records the requests, and fails
// the read numbered FailOnRead (1 = the first) with FailCode.
class TFaultySource : public vcl::TTextSource {
 public:
  struct TLog {
    std::vector<std::size_t> Requests;  // byte count of every read request
    int Opens = 0;
    int Closes = 0;
  };
  TFaultySource(TLog& log, int failOnRead = 0, int failCode = 0, int closeCode = 0)
      : log_(log), failOnRead_(failOnRead), failCode_(failCode), closeCode_(closeCode) {}

  int Open(const std::string& path) override {
    ++log_.Opens;
    return inner_->Open(path);
  }
  std::ptrdiff_t Read(void* buffer, std::size_t count, int* errorCode) override {
    log_.Requests.push_back(count);
    if (static_cast<int>(log_.Requests.size()) == failOnRead_) {
      *errorCode = failCode_;
      return -1;
    }
    return inner_->Read(buffer, count, errorCode);
  }
  int Close() override {
    ++log_.Closes;
    int code = inner_->Close();
    return closeCode_ != 0 ? closeCode_ : code;
  }

 private:
  TLog& log_;
  int failOnRead_;
  int failCode_;
  int closeCode_;
  std::unique_ptr<vcl::TTextSource> inner_ = vcl::NewSharedReadSource();
};

// Reads a real file through the sharing rule but hands out at most `piece`
// bytes a read, whatever the reader asks for, as a read may come back short
// while a writer is busy with the file. The reader must take a short count as
// "more may follow": the lines are those of the whole file.
class TPiecewiseSource : public vcl::TTextSource {
 public:
  explicit TPiecewiseSource(std::size_t piece) : piece_(piece) {}
  int Open(const std::string& path) override { return inner_->Open(path); }
  std::ptrdiff_t Read(void* buffer, std::size_t count, int* errorCode) override {
    return inner_->Read(buffer, std::min(count, piece_), errorCode);
  }
  int Close() override { return inner_->Close(); }

 private:
  std::size_t piece_;
  std::unique_ptr<vcl::TTextSource> inner_ = vcl::NewSharedReadSource();
};

// Sets the code page for one test and puts the previous one back.
class TCodePageGuard {
 public:
  explicit TCodePageGuard(const std::string& name) : saved_(vcl::CurrentCodePage().Name) {
    vcl::SetCodePage(name);
  }
  ~TCodePageGuard() { vcl::SetCodePage(saved_); }
  TCodePageGuard(const TCodePageGuard&) = delete;
  TCodePageGuard& operator=(const TCodePageGuard&) = delete;

 private:
  std::string saved_;
};

// The lines of a file as the checked operations deliver them, in file order.
inline std::vector<std::string> ReadAllLines(vcl::TTextFile& file, const std::string& path) {
  std::vector<std::string> lines;
  vcl::AssignFile(file, path);
  vcl::Reset(file);
  std::string line;
  while (!vcl::Eof(file)) {
    vcl::ReadLn(file, line);
    lines.push_back(line);
    if (lines.size() > 100000) throw std::runtime_error("the reader does not reach the end");
  }
  vcl::CloseFile(file);
  return lines;
}

}  // namespace velmora_test
