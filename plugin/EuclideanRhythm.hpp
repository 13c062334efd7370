#pragma once
// The Euclidean test shared by engine and page: step i of n steps with h hits and
// rotation r is a hit when (h × ((i + n - (r mod n)) mod n)) mod n < h.

#include <cstdint>

namespace rotanova {

// x mod n taken non-negative (n > 0).
inline int64_t positiveModulo(int64_t x, int64_t n) noexcept
{
    const int64_t m = x % n;
    return m < 0 ? m + n : m;
}

inline bool euclideanHit(int64_t i, int64_t n, int64_t h, int64_t r) noexcept
{
    if (h < 1 || n < 1 || i < 0 || i >= n)
        return false;
    const int64_t turned = (i + n - positiveModulo(r, n)) % n;
    return (h * turned) % n < h;
}

} // namespace rotanova
