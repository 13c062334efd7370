// mulberry32 on a 32-bit state. The plug-in's engine draws its melodies from the
// same generator, so every operation here must stay bit-exact with the C++ side:
// Math.imul keeps the low 32 bits of each product, >>> 0 the low 32 bits of a sum.
export function seededRandom(seed) {
  let state = toUint32(seed);
  return function next() {
    state = (state + 0x6d2b79f5) >>> 0;
    let t = Math.imul(state ^ (state >>> 15), state | 1) >>> 0;
    t = (t ^ ((t + Math.imul(t ^ (t >>> 7), t | 61)) >>> 0)) >>> 0;
    return ((t ^ (t >>> 14)) >>> 0) / 4294967296;
  };
}

// Any number to an unsigned 32-bit word, modulo 2^32 (negative and fractional
// seeds from a hand-edited settings document included).
export function toUint32(value) {
  const n = Math.trunc(Number(value));
  if (!Number.isFinite(n)) return 0;
  return Number(BigInt.asUintN(32, BigInt(n)));
}
