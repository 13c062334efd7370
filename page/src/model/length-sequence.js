// A length sequence as the engine reads it: which length a ring plays at a step of the pattern and
// where within that length the step falls. The playhead display, the clip writer and the presets
// share this one reading.
import { mod } from '../../common/numbers.js';
import { EUCLID_BANK_BEATS, MAX_BANKS, STEPS_PER_BAR } from './constants.js';

export const MAX_SEQ_ENTRY = 256;

// A stored entry as the integer length it means: anything that is not a positive number is "no change".
export function seqEntry(seq, k) {
  if (!Array.isArray(seq)) return 0;
  const v = Math.round(Number(seq[k]));
  return Number.isFinite(v) && v > 0 ? Math.min(v, MAX_SEQ_ENTRY) : 0;
}

export function hasEntry(seq) {
  if (!Array.isArray(seq)) return false;
  for (let k = 0; k < seq.length; k++) if (seqEntry(seq, k) > 0) return true;
  return false;
}

export function bankCount(owner) {
  const b = Math.round(Number(owner && owner.banks));
  return Number.isFinite(b) ? Math.min(MAX_BANKS, Math.max(1, b)) : 1;
}

// The ring's own length; 16 for a ring without a usable one.
export function ringSteps(ring) {
  const s = Math.round(Number(ring && ring.steps));
  return Number.isFinite(s) && s >= 1 ? s : 16;
}

// The owner whose length sequence the card edits and a recording follows: the selected ring when
// it is Manual, else the ring set's shared one.
export function cardOwner(ringSet) {
  const ring = ringSet && Array.isArray(ringSet.rings) ? ringSet.rings[ringSet.selected] : null;
  return ring && ring.manual ? ring : ringSet;
}

// The object whose lengthSeq and banks apply to a ring when it plays.
export function lengthOwner(ringSet, ring) {
  if (!ring) return null;
  if (ring.manual) return ring;
  if (ring.fromPattern) return null;
  return ringSet;
}

// Length cycle of a ring in beats; 0 when no sequence applies.
export function lengthCycle(ringSet, ring) {
  const owner = lengthOwner(ringSet, ring);
  if (!owner || !hasEntry(owner.lengthSeq)) return 0;
  return bankCount(owner) * EUCLID_BANK_BEATS;
}

// The length a ring plays at a step of the pattern and the step's index within that length.
export function ringStepAt(ringSet, ring, step, stepsPerBar = STEPS_PER_BAR) {
  const steps = ringSteps(ring);
  const cycle = lengthCycle(ringSet, ring);
  if (cycle === 0) return { length: steps, index: mod(step, steps) };
  const b = Math.max(1, Math.floor(stepsPerBar / 4));
  const seq = lengthOwner(ringSet, ring).lengthSeq;
  const x = mod(step, cycle * b);
  let k = Math.floor(x / b);
  while (k > 0 && seqEntry(seq, k) === 0) k--;
  const w = seqEntry(seq, k) || steps;
  return { length: w, index: mod(x - k * b, w) };
}
