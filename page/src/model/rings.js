import { MAX_RINGS, RING_DEFAULTS } from './constants.js';
import { PARAMETER_LAYOUT, RING_CLAMP, RING_FIELD } from './ring-fields.js';
import { tuneRings } from './degrees.js';
import { padLabel } from './labels.js';
import { scaleIntervals } from './degrees.js';
import { repairRingOutput } from './ring-output.js';
import { repairRingRate } from './ring-rate.js';

export function newRing(note, hits, steps = 16, rotation = 0) {
  return { note, hits, steps, rotation, ...RING_DEFAULTS, muted: false, soloed: false };
}

// A ring the user has touched is no longer a placeholder; a rhythm edit also drops its fixed step list.
export function detachRing(ring, rhythm = true) {
  delete ring.fromPattern;
  if (rhythm) delete ring.played;
  return ring;
}

export function playingRings(ringSet) {
  const rings = ringSet.rings;
  const soloed = rings.filter((ring) => ring.soloed);
  return soloed.length > 0 ? soloed : rings.filter((ring) => !ring.muted);
}

export function heardRings(ringSet) {
  return playingRings(ringSet).filter((ring) => ring.hits > 0);
}

export function trimSequence(seq) {
  const out = seq.slice();
  while (out.length > 0 && !(out[out.length - 1] > 0)) out.pop();
  return out;
}

// One length per bar (0 or missing: the ring's own steps) becomes a per-beat sequence of changes.
export function barLengthsToSequence(lengths, steps) {
  const seq = [];
  let prev = steps;
  for (let bar = 0; bar < lengths.length; bar++) {
    const x = Number(lengths[bar]) || steps;
    seq[4 * bar] = x === prev ? 0 : x;
    prev = x;
  }
  for (let i = 0; i < seq.length; i++) if (seq[i] === undefined) seq[i] = 0;
  return trimSequence(seq);
}

const isObject = (value) => value !== null && typeof value === 'object' && !Array.isArray(value);

const GROOVE_RULES = [
  { pattern: /kick|bass drum|\bbd\b/i, hits: 4, rotation: 0 },
  { pattern: /snare|\bsd\b/i, hits: 2, rotation: 4 },
  { pattern: /closed|hi.?hat|\bhh\b|hat/i, hits: 8, rotation: 0 },
];

export function defaultDrumGrooves(song, ringSet) {
  for (const rule of GROOVE_RULES) {
    const ring = ringSet.rings.find((r) => rule.pattern.test(padLabel(song, r.note) ?? ''));
    if (!ring || ring.hits > 0) continue;
    detachRing(ring);
    ring.hits = rule.hits;
    ring.rotation = rule.rotation;
    ring.steps = 16;
  }
  if (!ringSet.rings.some((ring) => ring.hits > 0) && ringSet.rings.length > 0) {
    const ring = detachRing(ringSet.rings[0]);
    ring.hits = 4;
    ring.steps = 16;
  }
}

function resetPlaceholders(ringSet) {
  for (const ring of ringSet.rings) {
    if (!ring.fromPattern) continue;
    delete ring.played;
    ring.hits = 0;
  }
}

// The numbers that become the plug-in's parameters are clamped into their fields' ranges. A
// stored value the page cannot use (text, null, a number out of range) would otherwise reach
// the plug-in as NaN or as a value it must clamp differently.
const RING_NUMBERS = PARAMETER_LAYOUT.ring.map((slot) => slot.field).filter((key) => RING_FIELD[key].kind !== 'flag');

function repairRingNumbers(ring) {
  for (const key of RING_NUMBERS) ring[key] = RING_CLAMP[key](ring[key]);
  ring.hits = Math.min(ring.hits, ring.steps);
  ring.rotation = Math.min(ring.rotation, ring.steps - 1);
}

function fillRingDefaults(ring) {
  for (const [key, value] of Object.entries(RING_DEFAULTS)) if (!(key in ring)) ring[key] = value;
  repairRingNumbers(ring);
  repairRingOutput(ring);
  repairRingRate(ring);
  if ('lengths' in ring) {
    if (!Array.isArray(ring.lengthSeq) && Array.isArray(ring.lengths)) {
      ring.lengthSeq = barLengthsToSequence(ring.lengths, Number(ring.steps) || 16);
    }
    delete ring.lengths;
  }
  if (Array.isArray(ring.lengthSeq) && ring.lengthSeq.some((v) => Number(v) > 0) && !('manual' in ring)) {
    ring.manual = true;
  }
}

function normaliseDrums(song, ringSet, fresh) {
  const pads = (Array.isArray(song.pads) ? song.pads : []).filter(isObject);
  for (const pad of pads.slice(0, 16)) {
    if (ringSet.rings.length >= MAX_RINGS) break;
    if (ringSet.rings.some((ring) => ring.note === pad.note)) continue;
    ringSet.rings.push({ ...newRing(pad.note, 0), fromPattern: true });
  }
  resetPlaceholders(ringSet);
  const selectedNote = ringSet.rings[ringSet.selected]?.note;
  const padIndex = (note) => {
    const i = pads.findIndex((pad) => pad.note === note);
    return i < 0 ? Infinity : i;
  };
  ringSet.rings = ringSet.rings
    .map((ring, position) => ({ ring, position, pad: padIndex(ring.note) }))
    .sort((a, b) => (a.pad === b.pad ? a.position - b.position : a.pad < b.pad ? -1 : 1))
    .map((entry) => entry.ring);
  const selected = ringSet.rings.findIndex((ring) => ring.note === selectedNote);
  ringSet.selected = selected < 0 ? 0 : selected;
  if (fresh && !ringSet.rings.some((ring) => ring.hits > 0)) defaultDrumGrooves(song, ringSet);
}

function normaliseMelodic(song, ringSet, fresh) {
  if (fresh) {
    const n = scaleIntervals(song, ringSet).length;
    for (let degree = 0; degree <= n && ringSet.rings.length < MAX_RINGS; degree++) {
      ringSet.rings.push({ ...newRing(0, 0), degree, fromPattern: true });
    }
  }
  tuneRings(song, ringSet, 'melodic');
  resetPlaceholders(ringSet);
  if (fresh && ringSet.rings.length > 0) {
    detachRing(ringSet.rings[0]);
    ringSet.rings[0].hits = 5;
  }
}

// Brings the pattern's ring set into shape, making it afresh (with the song's pads or key) when it
// is missing or has no rings. Stored and older sets are not trusted to hold well-formed rings, so
// this runs whenever a model is made or its settings are restored; edits keep a set in shape, and
// readers take `pattern.euclid` as it is.
export function euclidOf(song, pattern) {
  let ringSet = pattern.euclid;
  const rings = isObject(ringSet) && Array.isArray(ringSet.rings) ? ringSet.rings.filter(isObject) : [];
  const fresh = rings.length === 0;
  if (fresh) {
    ringSet = { rings: [], selected: 0, swing: 0 };
    pattern.euclid = ringSet;
  }
  ringSet.rings = rings.slice(0, MAX_RINGS);
  for (const ring of ringSet.rings) fillRingDefaults(ring);
  if (!Array.isArray(ringSet.lengthSeq)) ringSet.lengthSeq = [];
  if (!('banks' in ringSet)) ringSet.banks = 1;
  if (!Number.isInteger(ringSet.selected)) ringSet.selected = 0;
  if (pattern.kind === 'melodic') normaliseMelodic(song, ringSet, fresh);
  else normaliseDrums(song, ringSet, fresh);
  ringSet.selected = Math.min(Math.max(0, ringSet.selected), Math.max(0, ringSet.rings.length - 1));
  return ringSet;
}
