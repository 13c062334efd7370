// Edits of length sequences (storing one, setting a beat, banks, Manual, the length chips) and what
// the card shows of them. How a sequence plays is the model's (model/length-sequence.js).
import { detachRing, bankCount, ringSteps, seqEntry, EUCLID_BANK_BEATS, MAX_BANKS } from '../model/index.js';
import { mod } from '../../common/numbers.js';

export const LENGTH_CHIPS = [2, 4, 8, 12, 16, 24, 32, 48, 64];

export { cardOwner } from '../model/index.js';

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
