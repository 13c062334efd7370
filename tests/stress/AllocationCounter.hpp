#pragma once
// Counts heap allocations made on the threads that ask for it, by replacing the
// global operator new (AllocationCounter.cpp). A test marks its audio thread with a
// CountedScope and reads the count afterwards.

#include <cstdint>

namespace rotanova::test {

// Allocations made so far on threads while they held a CountedScope.
uint64_t countedAllocations();

class CountedScope {
public:
    CountedScope();
    ~CountedScope();
    CountedScope(const CountedScope&) = delete;
    CountedScope& operator=(const CountedScope&) = delete;
};

} // namespace rotanova::test
