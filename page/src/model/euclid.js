// The Euclidean hit rule, asked of the plug-in's own generator.
import { generator } from './generator-module.js';

const whole = (value) => Math.trunc(Number(value)) || 0;

export function euclideanHits(steps, hits, rotation) {
  const s = Math.max(0, whole(steps));
  const h = whole(hits);
  const r = whole(rotation);
  const module = generator();
  const out = new Array(s);
  for (let d = 0; d < s; d++) out[d] = module.euclideanHit(d, s, h, r) === 1;
  return out;
}

// The ring's step pattern: its fixed step list when it has one, else its Euclidean hits.
export function ringPattern(ring) {
  if (Array.isArray(ring.played)) return ring.played.map(Boolean);
  return euclideanHits(ring.steps, ring.hits, ring.rotation);
}
