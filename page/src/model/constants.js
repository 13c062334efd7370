// Fixed tables and numbers of the page model.

export const PPQN = 96;
export const BAR = 4 * PPQN;
export const STEPS_PER_BAR = 16;
// Ticks of a step; a step is a sixteenth.
export const STEP_TICKS = BAR / STEPS_PER_BAR;
export const EUCLID_BANK_BEATS = 16;
export const MAX_BANKS = 8;
// The lengths a melodic pattern can have, in bars.
export const MELODY_BARS = Object.freeze([1, 2, 4, 8]);

// The ring fields' own: see ring-fields.js.
export { MAX_RINGS, RING_DEFAULTS } from './ring-fields.js';

// The kit: which note each named drum sound has. Songs take a fresh copy.
export const DRUM_PADS = Object.freeze(
  [
    { note: 36, label: 'Kick' },
    { note: 37, label: 'Rim' },
    { note: 38, label: 'Snare' },
    { note: 39, label: 'Clap' },
    { note: 40, label: 'Snare 2' },
    { note: 41, label: 'Floor Tom' },
    { note: 42, label: 'Closed Hat' },
    { note: 43, label: 'Floor Tom 2' },
    { note: 44, label: 'Pedal Hat' },
    { note: 45, label: 'Low Tom' },
    { note: 46, label: 'Open Hat' },
    { note: 47, label: 'Mid Tom' },
    { note: 48, label: 'High Tom' },
    { note: 49, label: 'Crash' },
    { note: 50, label: 'High Tom 2' },
    { note: 51, label: 'Ride' },
  ].map((pad) => Object.freeze(pad)),
);

export function freshPads() {
  return DRUM_PADS.map((pad) => ({ note: pad.note, label: pad.label }));
}

export const ROOTS = Object.freeze(['C', 'C#', 'D', 'D#', 'E', 'F', 'F#', 'G', 'G#', 'A', 'A#', 'B']);

const scale = (name, intervals) => Object.freeze({ name, intervals: Object.freeze(intervals) });

export const SCALE_TABLE = Object.freeze([
  scale('Major', [0, 2, 4, 5, 7, 9, 11]),
  scale('Nat Minor', [0, 2, 3, 5, 7, 8, 10]),
  scale('Harm Minor', [0, 2, 3, 5, 7, 8, 11]),
  scale('Mel Minor', [0, 2, 3, 5, 7, 9, 11]),
  scale('Maj Penta', [0, 2, 4, 7, 9]),
  scale('Min Penta', [0, 3, 5, 7, 10]),
  scale('Dorian', [0, 2, 3, 5, 7, 9, 10]),
  scale('Phrygian', [0, 1, 3, 5, 7, 8, 10]),
  scale('Lydian', [0, 2, 4, 6, 7, 9, 11]),
  scale('Mixolydian', [0, 2, 4, 5, 7, 9, 10]),
  scale('Locrian', [0, 1, 3, 5, 6, 8, 10]),
  scale('Harmonic Major', [0, 2, 4, 5, 7, 8, 11]),
  scale('Blues', [0, 3, 5, 6, 7, 10]),
  scale('Major Blues', [0, 2, 3, 4, 7, 9]),
  scale('Hijaz (Phrygian Dominant)', [0, 1, 4, 5, 7, 8, 10]),
  scale('Double Harmonic (Arabic)', [0, 1, 4, 5, 7, 8, 11]),
  scale('Persian', [0, 1, 4, 5, 6, 8, 11]),
  scale('Hungarian Minor', [0, 2, 3, 6, 7, 8, 11]),
  scale('Ukrainian Dorian', [0, 2, 3, 6, 7, 9, 10]),
  scale('Gypsy', [0, 2, 3, 6, 7, 8, 10]),
  scale('Neapolitan Minor', [0, 1, 3, 5, 7, 8, 11]),
  scale('Neapolitan Major', [0, 1, 3, 5, 7, 9, 11]),
  scale('Raga Todi', [0, 1, 3, 6, 7, 8, 11]),
  scale('Enigmatic', [0, 1, 4, 6, 8, 10, 11]),
  scale('Lydian Dominant', [0, 2, 4, 6, 7, 9, 10]),
  scale('Altered', [0, 1, 3, 4, 6, 8, 10]),
  scale('Bebop Dominant', [0, 2, 4, 5, 7, 9, 10, 11]),
  scale('Diminished', [0, 2, 3, 5, 6, 8, 9, 11]),
  scale('Whole Tone', [0, 2, 4, 6, 8, 10]),
  scale('Prometheus', [0, 2, 4, 6, 9, 10]),
  scale('Hirajoshi (Japan)', [0, 2, 3, 7, 8]),
  scale('In-Sen (Japan)', [0, 1, 5, 7, 10]),
  scale('Iwato (Japan)', [0, 1, 5, 6, 10]),
  scale('Kumoi (Japan)', [0, 2, 3, 7, 9]),
  scale('Pelog (Bali)', [0, 1, 3, 7, 8]),
  scale('Egyptian', [0, 2, 5, 7, 10]),
  scale('Chinese', [0, 4, 6, 7, 11]),
  scale('Chromatic', [0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11]),
]);

export const ROMAN_NUMERALS = Object.freeze(['I', 'II', 'III', 'IV', 'V', 'VI', 'VII', 'VIII', 'IX', 'X', 'XI', 'XII']);
