// Applying presets to a ring set. These change the model only; the caller shows
// the toast, commits the edit and renders.
import {
  RING_DEFAULTS,
  barLengthsToSequence,
  detachRing,
  newRing,
  padLabel,
  scaleIntervals,
  tuneRings,
} from '../model/index.js';
import { storeSequence } from '../editor/length-seq.js';
import { SOUND_KINDS, DRUM_PRESET_GROUPS } from './drum-presets.js';
import { MELODIC_PRESET_GROUPS } from './melodic-presets.js';
import { lengthPresetSequence } from './length-presets.js';

const flatten = (groups) => groups.flatMap((g) => g.presets.map((preset) => ({ ...preset, group: g.group })));

export const DRUM_PRESETS = flatten(DRUM_PRESET_GROUPS);
export const MELODIC_PRESETS = flatten(MELODIC_PRESET_GROUPS);

// Whether the kit sound on the ring's note is of the given kind.
export function ringMatchesKind(song, ring, kind) {
  const label = padLabel(song, ring.note);
  const rule = SOUND_KINDS[kind];
  if (label === null || !rule) return false;
  return rule.match.test(label) && !(rule.except && rule.except.test(label));
}

// One preset row onto one ring: its rhythm, the defaults (the ring keeps its note
// length), the row's velocity, its per-bar lengths as the ring's own sequence and
// its extra settings.
export function applyRingRow(ring, row) {
  detachRing(ring, true);
  if (row.pattern) {
    ring.played = [...row.pattern].map((ch) => ch === 'x');
    ring.steps = row.pattern.length;
    ring.hits = ring.played.filter(Boolean).length;
    ring.rotation = 0;
  } else {
    ring.hits = row.hits;
    ring.steps = row.steps;
    ring.rotation = row.rotation;
  }
  const { length: _kept, ...defaults } = RING_DEFAULTS;
  Object.assign(ring, defaults);
  ring.velocity = row.velocity;
  ring.muted = false;
  ring.soloed = false;
  const bars = row.bars || [];
  ring.lengthSeq = barLengthsToSequence(bars, ring.steps);
  ring.manual = bars.some((v) => v > 0);
  // A rate belongs to the rhythm: the row's, or none.
  delete ring.rate;
  Object.assign(ring, row.extra);
  delete ring.velocityTo;
  delete ring.accentTo;
  return ring;
}

// Each row takes the first free ring whose sound is of one of its kinds (kinds in
// order of preference); the rest are emptied. Shared lengths and swing stay.
export function applyDrumPreset(song, ringSet, preset) {
  const taken = new Set();
  const pairs = [];
  for (const row of preset.rows) {
    let ring = null;
    for (const kind of row.kinds) {
      ring = ringSet.rings.find((r) => !taken.has(r) && ringMatchesKind(song, r, kind)) || null;
      if (ring) break;
    }
    if (!ring) continue;
    taken.add(ring);
    pairs.push([ring, row]);
  }
  for (const [ring, row] of pairs) applyRingRow(ring, row);
  for (const ring of ringSet.rings) {
    if (taken.has(ring)) continue;
    detachRing(ring, true);
    delete ring.rate;
    Object.assign(ring, {
      hits: 0,
      steps: 16,
      rotation: 0,
      muted: false,
      soloed: false,
      lengthSeq: [],
      banks: 1,
      manual: false,
    });
  }
  const first = ringSet.rings.findIndex((r) => taken.has(r));
  if (first >= 0) ringSet.selected = first;
  return ringSet;
}

// Table degrees are written for seven-note scales; other scales take the nearest
// position (a five-note scale plays 0, 2, 4, 7 as 0, 1, 3, 5).
export function mapDegree(degree, scaleLength) {
  return scaleLength === 7 ? degree : Math.round((degree * scaleLength) / 7);
}

export function applyMelodicPreset(song, ringSet, preset) {
  const n = scaleIntervals(song, ringSet).length;
  ringSet.rings = preset.rows.map((row) => {
    const ring = { ...newRing(0, 0), degree: mapDegree(row.degree, n) };
    return applyRingRow(ring, row);
  });
  ringSet.selected = 0;
  tuneRings(song, ringSet, 'melodic');
  return ringSet;
}

// The target is the selected ring when it is Manual, else the shared sequence.
// Returns the Manual ring it changed, or null for all rings.
export function applyLengthPreset(ringSet, preset) {
  const selected = ringSet.rings[ringSet.selected];
  const owner = selected && selected.manual ? selected : ringSet;
  owner.banks = preset.banks;
  storeSequence(ringSet, owner, lengthPresetSequence(preset));
  return owner === ringSet ? null : owner;
}
