// Length sequences: which length a ring plays at a given step, whether it sounds there, how long the whole
// pattern is, and the edits of a sequence (storing it, setting a beat, banks, Manual, the length chips).
// Everything here is plain data in, plain data out, so the playhead display, the clip writer and the presets
// share exactly one reading of a sequence.
import {
  euclideanHits, detachRing, ringPattern, barLengthsToSequence, EUCLID_BANK_BEATS, MAX_BANKS,
} from '../model/index.js';

export { ringPattern, barLengthsToSequence, EUCLID_BANK_BEATS, MAX_BANKS };
export const MAX_SEQ_ENTRY = 256;
export const LENGTH_CHIPS = [2, 4, 8, 12, 16, 24, 32, 48, 64];

const mod = (a, n) => ((a % n) + n) % n;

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

function ringSteps(ring) {
  const s = Math.round(Number(ring && ring.steps));
  return Number.isFinite(s) && s >= 1 ? s : 16;
}

// The object whose lengthSeq and banks apply to a ring when it plays.
export function lengthOwner(ringSet, ring) {
  if (!ring) return null;
  if (ring.manual) return ring;
  if (ring.fromPattern) return null;
  return ringSet;
}

// The owner the card's length section edits: the selected ring when it is Manual, else the shared sequence.
export function cardOwner(ringSet) {
  const ring = ringSet && Array.isArray(ringSet.rings) ? ringSet.rings[ringSet.selected] : null;
  return ring && ring.manual ? ring : ringSet;
}

// Length cycle of a ring in beats; 0 when no sequence applies.
export function lengthCycle(ringSet, ring) {
  const owner = lengthOwner(ringSet, ring);
  if (!owner || !hasEntry(owner.lengthSeq)) return 0;
  return bankCount(owner) * EUCLID_BANK_BEATS;
}

export function ringStepAt(ringSet, ring, step, stepsPerBar = 16) {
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

export function ringHitAt(ringSet, ring, step, stepsPerBar = 16) {
  const { length, index } = ringStepAt(ringSet, ring, step, stepsPerBar);
  const steps = ringSteps(ring);
  if (length === steps) {
    if (Array.isArray(ring.played)) return Boolean(ring.played[index]);
    return euclideanHits(steps, ring.hits | 0, ring.rotation | 0)[index];
  }
  const hits = ring.hits | 0;
  const h = steps > stepsPerBar ? Math.round((hits * stepsPerBar) / steps) : hits;
  return euclideanHits(length, Math.min(h, length), ring.rotation | 0)[index];
}

// Layout of the whole pattern. With recordOwner (the card's owner while lengths are being recorded) the
// layout is stretched to cover all of that owner's banks, so the engine and the drawing play every bank.
export function euclidLayout(pattern, ringSet, recordOwner = null) {
  const stepsPerBar = Number(pattern && pattern.stepsPerBar) > 0 ? Number(pattern.stepsPerBar) : 16;
  const stepTicks = 384 / stepsPerBar;
  const stepsPerBeat = stepsPerBar / 4;
  const loopLen = Number(pattern && pattern.loopLen);
  const patternSteps = Math.max(1, Math.round((Number.isFinite(loopLen) ? loopLen : 384) / stepTicks));
  let x = 0;
  for (const ring of (ringSet && ringSet.rings) || []) {
    if (!(ring.hits > 0)) continue;
    const span = ring.fromPattern ? patternSteps
      : Math.max(ringSteps(ring), lengthCycle(ringSet, ring) * stepsPerBeat);
    if (span > x) x = span;
  }
  let steps = x > 0
    ? Math.min(MAX_BANKS * EUCLID_BANK_BEATS * stepsPerBeat, Math.ceil(x / stepsPerBar) * stepsPerBar)
    : patternSteps;
  let bars = Math.ceil(steps / stepsPerBar);
  if (recordOwner) {
    const span = bankCount(recordOwner) * EUCLID_BANK_BEATS * stepsPerBeat;
    if (span > steps) {
      steps = span;
      bars = steps / stepsPerBar;
    }
  }
  return { stepTicks, stepsPerBar, stepsPerBeat, patternSteps, steps, bars };
}

// The beat (and its bank) that a playhead step falls on, within the card owner's banks.
export function beatOfStep(step, layoutSteps, owner, stepsPerBeat = 4) {
  const span = bankCount(owner) * EUCLID_BANK_BEATS * stepsPerBeat;
  const beat = Math.floor(mod(mod(step, Math.max(1, layoutSteps)), span) / stepsPerBeat);
  return { beat, bank: Math.floor(beat / EUCLID_BANK_BEATS) };
}

export function trimSeq(list) {
  const out = [];
  const n = Array.isArray(list) ? Math.min(list.length, MAX_BANKS * EUCLID_BANK_BEATS) : 0;
  for (let k = 0; k < n; k++) out.push(seqEntry(list, k));
  while (out.length && out[out.length - 1] === 0) out.pop();
  return out;
}

// The new list becomes the owner's sequence; the rings it changes stop being placeholders.
export function storeSequence(ringSet, owner, list) {
  owner.lengthSeq = trimSeq(list);
  if (owner === ringSet) {
    for (const ring of ringSet.rings) if (ring.hits > 0) detachRing(ring, false);
  } else {
    detachRing(owner, false);
  }
}

export function setBeat(ringSet, owner, beat, length, toggle = true) {
  const seq = trimSeq(owner.lengthSeq);
  while (seq.length < beat + 1) seq.push(0);
  seq[beat] = toggle && seq[beat] === length ? 0 : length;
  storeSequence(ringSet, owner, seq);
}

export function addBank(ringSet, owner) {
  const banks = bankCount(owner);
  if (banks >= MAX_BANKS) return banks - 1;
  owner.banks = banks + 1;
  storeSequence(ringSet, owner, owner.lengthSeq);
  return banks;
}

export function removeBank(ringSet, owner) {
  const banks = bankCount(owner);
  if (banks <= 1) return;
  owner.banks = banks - 1;
  storeSequence(ringSet, owner, trimSeq(owner.lengthSeq).slice(0, (banks - 1) * EUCLID_BANK_BEATS));
}

// Empties the 16 beats of one bank, or every beat when bank is null.
export function clearBeats(ringSet, owner, bank = null) {
  const seq = trimSeq(owner.lengthSeq);
  if (bank === null) {
    storeSequence(ringSet, owner, []);
    return;
  }
  for (let i = 0; i < EUCLID_BANK_BEATS; i++) {
    const k = bank * EUCLID_BANK_BEATS + i;
    if (k < seq.length) seq[k] = 0;
  }
  storeSequence(ringSet, owner, seq);
}

export function setManual(ringSet, ring, on) {
  if (on) {
    ring.manual = true;
    ring.lengthSeq = trimSeq(ringSet.lengthSeq);
    ring.banks = bankCount(ringSet);
  } else {
    ring.manual = false;
  }
  detachRing(ring, false);
}

// A length chip with the pen off: the selected Manual ring, or every ring not on Manual, takes the length.
export function applyChipLength(ringSet, length) {
  const selected = ringSet.rings[ringSet.selected];
  const targets = selected && selected.manual ? [selected] : ringSet.rings.filter((r) => !r.manual);
  for (const ring of targets) {
    detachRing(ring, true);
    const steps = ringSteps(ring);
    if (ring.hits > 0) ring.hits = Math.min(length, Math.max(1, Math.round((ring.hits * length) / steps)));
    ring.steps = length;
    ring.rotation = Math.min(ring.rotation | 0, length - 1);
  }
}

// Length in force at a beat: the last entry at or before it, else the given fallback (the ring's steps).
export function lengthInForce(seq, beat, fallback) {
  for (let k = Math.min(beat, (Array.isArray(seq) ? seq.length : 0) - 1); k >= 0; k--) {
    const v = seqEntry(seq, k);
    if (v) return { length: v, held: true };
  }
  return { length: fallback, held: false };
}
