// The Euclidean hit rule shared with the engine.

export function euclideanHits(steps, hits, rotation) {
  const s = Math.max(0, Math.trunc(Number(steps)) || 0);
  const h = Math.trunc(Number(hits)) || 0;
  const r = (((Math.trunc(Number(rotation)) || 0) % s) + s) % s || 0;
  const base = new Array(s);
  for (let d = 0; d < s; d++) base[d] = h > 0 && (d * h) % s < h;
  const out = new Array(s);
  for (let d = 0; d < s; d++) out[d] = base[(d - r + s) % s];
  return out;
}

// The ring's step pattern: its fixed step list when it has one, else its Euclidean hits.
export function ringPattern(ring) {
  if (Array.isArray(ring.played)) return ring.played.map(Boolean);
  return euclideanHits(ring.steps, ring.hits, ring.rotation);
}
