#pragma once
// A limit on how long a piece of work may take, for a program that must never
// keep its caller waiting: the thumbnailer, which a file manager runs and waits for.
#include <string>

namespace vcl {

// From its making until it is destroyed: once `seconds` of real time have
// passed, the process prints `line` on standard error and ends with exit code 1,
// wherever it is. Only one limit runs at a time.
class TTimeLimit {
 public:
  TTimeLimit(unsigned seconds, std::string line);
  ~TTimeLimit();
  TTimeLimit(const TTimeLimit&) = delete;
  TTimeLimit& operator=(const TTimeLimit&) = delete;
};

}  // namespace vcl
