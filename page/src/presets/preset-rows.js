// Small builders that keep the preset tables close to how a drummer reads them.

// A Euclidean rhythm: `hits` spread over `steps`, turned later by `rotation`.
export function euclid(hits, steps, rotation = 0) {
  return { hits, steps, rotation };
}

// A step string, one character a step: "x" plays, "." rests.
export function pattern(text) {
  return { pattern: text };
}

// Three bars of `bar` and a fourth bar `last`: a 64-step string.
export function threeAndOne(bar, last) {
  return pattern(bar.repeat(3) + last);
}

// A drum row: `kinds` (slash-separated sound kinds in order of preference), the
// rhythm, and optionally { velocity, bars, ...extra ring settings }.
export function drum(kinds, rhythm, options = {}) {
  return { kinds: kinds.split('/'), ...rhythm, ...splitOptions(options) };
}

// A melodic row on a scale degree written for a seven-note scale.
export function degree(deg, rhythm, options = {}) {
  return { degree: deg, ...rhythm, ...splitOptions(options) };
}

function splitOptions({ velocity = 1, bars = null, ...extra }) {
  return { velocity, bars, extra };
}
