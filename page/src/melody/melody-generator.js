// The seeded melody: which notes of the key a melody of `pulses` hits picks. The
// plug-in's engine plays melodies by exactly these rules, so a clip written here
// sounds like what the plug-in plays for the same settings and seed.
import { STEP_TICKS, euclideanHits, patternOf, scaleIntervals } from '../model/index.js';
import { clamp } from '../../common/numbers.js';
import { seededRandom, toUint32 } from './seeded-random.js';

export const MOTIONS = ['random', 'walk', 'up', 'down', 'chord'];
const WALK_MOVES = [-2, -1, -1, 1, 1, 2];
const CHORD_POSITIONS = [0, 2, 4, 7, 4, 2];

const intOr = (value, fallback) => {
  const n = Math.round(Number(value));
  return Number.isFinite(n) ? n : fallback;
};

// Degree I of the song's key: 60 + 12 × octave + root.
export function keyBaseNote(song) {
  return 60 + 12 * intOr(song.octave, 0) + intOr(song.root, 0);
}

// Every note from low to high whose pitch class is in the song's key (its own
// scale; a ring set's scale does not enter), rising; only MIDI notes 0..127.
export function keyPool(song, low, high) {
  const root = intOr(song.root, 0);
  const classes = new Set(scaleIntervals(song, null).map((i) => (((root + i) % 12) + 12) % 12));
  const pool = [];
  for (let note = Math.max(0, intOr(low, 0)); note <= Math.min(127, intOr(high, -1)); note++) {
    if (classes.has(note % 12)) pool.push(note);
  }
  return pool;
}

// `count` notes from `pool`, moving by the draft's motion, seeded by its seed.
export function melodyNotes(draft, count, pool) {
  const n = pool.length;
  const total = Math.max(0, intOr(count, 0));
  if (n === 0) return new Array(total).fill(60);
  const rng = seededRandom(toUint32(draft.seed));
  const motion = draft.motion;
  let i = Math.floor(n / 2);
  const notes = [];
  for (let k = 0; k < total; k++) {
    if (motion === 'up') i = k % n;
    else if (motion === 'down') i = n - 1 - (k % n);
    else if (motion === 'walk') i = clamp(i + WALK_MOVES[Math.floor(rng() * 6)], 0, n - 1);
    else if (motion === 'chord') i = Math.min(n - 1, CHORD_POSITIONS[k % 6] + 7 * Math.floor(rng() * 2));
    else i = Math.floor(rng() * n);
    notes.push(pool[i]);
  }
  return notes;
}

// The melody's note events in the pattern's loop (channel 1), replacing its events;
// the pattern keeps a copy of the draft as its generator.
export function applyMelodyGenerator(pattern, draft, pool) {
  const steps = Math.max(0, intOr(draft.steps, 16));
  const hits = euclideanHits(steps, intOr(draft.pulses, 0), intOr(draft.rotation, 0));
  const hitSteps = [];
  hits.forEach((hit, step) => hit && hitSteps.push(step));
  const notes = melodyNotes(draft, hitSteps.length, pool);
  const vrng = seededRandom(toUint32(draft.seed) + 7);
  const start = intOr(pattern.loopStart, 0);
  const end = start + intOr(pattern.loopLen, 0) - 1;
  const noteSteps = Math.max(1, intOr(draft.noteSteps, 1));
  const events = [];
  hitSteps.forEach((step, k) => {
    const on = start + STEP_TICKS * step;
    events.push({ tick: on, status: 0x90, note: notes[k], velocity: Math.round(80 + 40 * vrng()) });
    events.push({ tick: Math.min(end, on + STEP_TICKS * noteSteps - 1), status: 0x80, note: notes[k], velocity: 0 });
  });
  pattern.events = events;
  const { pattern: _tie, ...generator } = draft;
  pattern.generator = { ...generator };
  return pattern;
}

// A new draft for a melodic pattern of `steps` steps.
export function newMelodyDraft(song, steps) {
  const base = keyBaseNote(song);
  return {
    steps,
    pulses: 5,
    rotation: 0,
    low: base,
    high: base + 12,
    motion: 'walk',
    seed: 1,
    noteSteps: 1,
    evolve: false,
  };
}

// Fits a draft to its pattern's steps; repairs fields a stored document got wrong.
export function fitMelodyDraft(draft, steps, song) {
  const base = keyBaseNote(song);
  draft.steps = steps;
  draft.pulses = clamp(intOr(draft.pulses, 5), 0, steps);
  draft.rotation = clamp(intOr(draft.rotation, 0), 0, Math.max(0, steps - 1));
  draft.low = clamp(intOr(draft.low, base), 0, 127);
  draft.high = clamp(intOr(draft.high, base + 12), 0, 127);
  if (!MOTIONS.includes(draft.motion)) draft.motion = 'walk';
  draft.seed = toUint32(intOr(draft.seed, 1));
  draft.noteSteps = clamp(intOr(draft.noteSteps, 1), 1, 64);
  draft.evolve = draft.evolve === true;
  return draft;
}

// Melody preset P on a draft of `draft.steps` steps: hits scale with the pattern.
export function applyMelodyPreset(song, draft, preset) {
  const base = keyBaseNote(song);
  const steps = Math.max(1, intOr(draft.steps, 16));
  draft.pulses = clamp(Math.round((preset.pulses * steps) / 16), 1, steps);
  draft.rotation = preset.rotation;
  draft.low = base + preset.range[0];
  draft.high = base + preset.range[1];
  draft.motion = preset.motion;
  draft.noteSteps = preset.noteSteps;
  draft.evolve = preset.evolve === true;
  return draft;
}

// The melody draft, created for the melodic pattern the first time it is needed
// and fitted to the pattern's steps every time.
export function melodyDraftOf(model) {
  const pattern = patternOf(model, 'melodic');
  const steps = Math.round(pattern.loopLen / 24);
  if (!model.melodyDraft || typeof model.melodyDraft !== 'object') {
    model.melodyDraft = { ...newMelodyDraft(model.song, steps), pattern };
  }
  model.melodyDraft.pattern = pattern;
  return fitMelodyDraft(model.melodyDraft, steps, model.song);
}
