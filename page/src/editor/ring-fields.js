// A ring's fields as the card shows them: numbers held to the ranges its controls offer (a stored
// ring may hold anything), and the label of a degree to choose.
import { clamp } from '../../common/numbers.js';
import { RING_FIELD, degreeLabel, degreeNote, noteName } from '../model/index.js';

export const intIn = (v, lo, hi, fallback) => {
  const n = Math.round(Number(v));
  return Number.isFinite(n) ? clamp(n, lo, hi) : fallback;
};
export const realIn = (v, lo, hi, fallback) => {
  const n = Number(v);
  return Number.isFinite(n) ? clamp(n, lo, hi) : fallback;
};
const { steps: STEPS, hits: HITS, rotation: ROTATION } = RING_FIELD;
export const stepsOf = (ring) => intIn(ring.steps, STEPS.minimum, STEPS.maximum, STEPS.default);
// Hits and rotation within the table's ranges and within the ring's steps.
export const hitsRange = (ring) => [HITS.minimum, Math.min(HITS.maximum, stepsOf(ring))];
export const rotationRange = (ring) => [ROTATION.minimum, Math.min(ROTATION.maximum, stepsOf(ring) - 1)];
export const hitsOf = (ring) => intIn(ring.hits, ...hitsRange(ring), HITS.minimum);
export const rotationOf = (ring) => intIn(ring.rotation, ...rotationRange(ring), ROTATION.minimum);

export function degreeChoiceLabel(song, ringSet, degree) {
  return `${degreeLabel(song, ringSet, degree)} · ${noteName(degreeNote(song, ringSet, degree))}`;
}
