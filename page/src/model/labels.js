import { ROMAN_NUMERALS, ROOTS } from './constants.js';
import { scaleIntervals } from './degrees.js';

export function noteName(note) {
  const n = Math.trunc(Number(note)) || 0;
  return ROOTS[((n % 12) + 12) % 12] + (Math.floor(n / 12) - 2);
}

export function degreeLabel(song, ringSet, degree) {
  const n = scaleIntervals(song, ringSet).length;
  const d = Math.max(0, Math.trunc(Number(degree)) || 0);
  return ROMAN_NUMERALS[d % n] + "'".repeat(Math.floor(d / n));
}

export function padLabel(song, note) {
  const pads = Array.isArray(song.pads) ? song.pads : [];
  const pad = pads.find((p) => p && p.note === note);
  return pad ? String(pad.label) : null;
}

// Melodic rings carry a degree; drum rings are named after their kit pad.
export function ringLabel(song, ring, ringSet) {
  if (Number.isFinite(ring.degree)) {
    return degreeLabel(song, ringSet, ring.degree) + ' \u00b7 ' + noteName(ring.note);
  }
  return padLabel(song, ring.note) ?? noteName(ring.note);
}
