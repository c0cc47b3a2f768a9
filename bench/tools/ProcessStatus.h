#pragma once
// A figure of this process's status file (/proc/self/status), for the tools
// that report memory.
#include <fstream>
#include <string>

namespace velmora_bench {

// The value of a "Key:" line given in kB (VmHWM, VmRSS...), or -1 without one.
inline long StatusKb(const std::string& key) {
  std::ifstream status("/proc/self/status");
  std::string field;
  long value = 0;
  while (status >> field) {
    if (field == key + ":") {
      status >> value;
      return value;
    }
    status.ignore(1 << 12, '\n');
  }
  return -1;
}

}  // namespace velmora_bench
