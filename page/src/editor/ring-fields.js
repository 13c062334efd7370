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
const STEPS = RING_FIELD.steps;
export const stepsOf = (ring) => intIn(ring.steps, STEPS.minimum, STEPS.maximum, STEPS.default);
export const hitsOf = (ring) => intIn(ring.hits, 0, stepsOf(ring), 0);
export const rotationOf = (ring) => intIn(ring.rotation, 0, stepsOf(ring) - 1, 0);

export function degreeChoiceLabel(song, rs, degree) {
  return `${degreeLabel(song, rs, degree)} · ${noteName(degreeNote(song, rs, degree))}`;
}
