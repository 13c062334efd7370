import { SCALE_TABLE } from './constants.js';

function scaleAt(index) {
  const i = Math.trunc(Number(index));
  return SCALE_TABLE[i] ?? null;
}

// The ring set's own scale when it has one, else the song's.
export function scaleIntervals(song, ringSet) {
  const own = ringSet && ringSet.scale !== undefined && ringSet.scale !== null ? scaleAt(ringSet.scale) : null;
  return (own ?? scaleAt(song.scale) ?? SCALE_TABLE[0]).intervals;
}

function songRoot(song) {
  const root = Math.trunc(Number(song.root));
  return Number.isFinite(root) ? root : 0;
}

function songOctave(song) {
  const octave = Math.trunc(Number(song.octave));
  return Number.isFinite(octave) ? octave : 0;
}

export function degreeNote(song, ringSet, degree) {
  const intervals = scaleIntervals(song, ringSet);
  const n = intervals.length;
  const d = Math.max(0, Math.trunc(Number(degree)) || 0);
  return 60 + 12 * songOctave(song) + songRoot(song) + intervals[d % n] + 12 * Math.floor(d / n);
}

// Ties go to the lower degree: only a strictly nearer note replaces the best so far.
export function nearestDegree(song, ringSet, note) {
  const n = scaleIntervals(song, ringSet).length;
  let best = 0;
  let bestDistance = Infinity;
  for (let d = 0; d <= 3 * n; d++) {
    const distance = Math.abs(degreeNote(song, ringSet, d) - note);
    if (distance < bestDistance) {
      best = d;
      bestDistance = distance;
    }
  }
  return best;
}

export function clampNote(note) {
  return Math.min(127, Math.max(0, Math.round(note)));
}

export function tuneRings(song, ringSet, kind = song.kind) {
  if (kind !== 'melodic') return;
  for (const ring of ringSet.rings) {
    if (!Number.isFinite(ring.degree)) ring.degree = nearestDegree(song, ringSet, Number(ring.note) || 0);
    ring.note = clampNote(degreeNote(song, ringSet, ring.degree));
  }
}
