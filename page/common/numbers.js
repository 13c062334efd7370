// Number helpers every part of the page shares.

export const clamp = (value, low, high) => Math.min(high, Math.max(low, value));

// The remainder of a / n in 0..n-1, for a negative a too.
export const mod = (a, n) => ((a % n) + n) % n;
