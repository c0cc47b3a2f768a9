#pragma once
// Memory that runs out on purpose: while a TFailingAllocation is alive,
// operator new throws std::bad_alloc for the allocations it names, as it
// does when the system has no memory left. The test binaries replace the
// global operator new for this; unarmed, it only passes to malloc.
#include <cstddef>
#include <cstdint>

namespace velmora_test {

enum class TFailing {
  FromSize,  // every allocation of at least n bytes
  Nth,       // only the n-th allocation from now (1 = the next one)
};

class TFailingAllocation {
 public:
  TFailingAllocation(TFailing kind, std::uint64_t n);
  ~TFailingAllocation();
  TFailingAllocation(const TFailingAllocation&) = delete;
  TFailingAllocation& operator=(const TFailingAllocation&) = delete;
  // True once an allocation was refused.
  static bool Refused();
};

}  // namespace velmora_test
