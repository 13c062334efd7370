// A length sequence as the page keeps it: its entries, its banks and whose sequence a ring follows.
// Which length a ring plays at a step, and where within it the step falls, is the generator
// module's answer (ringStepAt in step-rules.js).
import { EUCLID_BANK_BEATS, MAX_BANKS } from './constants.js';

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
