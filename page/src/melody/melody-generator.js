// The seeded melody: which notes of the key a melody of `pulses` hits picks, and how loud. The
// plug-in's own melody generator answers (the WebAssembly module), so a clip written here holds
// what the plug-in plays for the same settings and seed.
import { STEP_TICKS, patternOf, scaleIntervals } from '../model/index.js';
import { MOTIONS, melodyLine } from '../model/engine-lines.js';
import { generatorReading } from '../model/generator-module.js';
import { clamp } from '../../common/numbers.js';

export { MOTIONS };

// Any number to an unsigned 32-bit word, modulo 2^32 (negative and fractional seeds from a
// hand-edited settings document included).
export function toUint32(value) {
  const n = Math.trunc(Number(value));
  if (!Number.isFinite(n)) return 0;
  return Number(BigInt.asUintN(32, BigInt(n)));
}

// The module reading the draft's melody with its pool.
const melodyReading = (draft, pool) =>
  generatorReading(['rotanova 1', 'view melody', 'drum 0', melodyLine(draft, pool), ''].join('\n'));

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

// `count` notes from `pool` (up to 1024), moving by the draft's motion, seeded by its seed.
export function melodyNotes(draft, count, pool) {
  const total = Math.min(1024, Math.max(0, intOr(count, 0)));
  const module = melodyReading(draft, pool);
  const at = module.melodyNotes(toUint32(draft.seed), total);
  return Array.from(new Int16Array(module.memory.buffer, at, total));
}

// The melody's note events in the pattern's loop (channel 1), replacing its events; the pattern
// keeps a copy of the draft as its generator. The notes and velocities are the plug-in's for the
// draft's first cycle; each note lasts noteSteps steps less one tick, within the loop.
export function applyMelodyGenerator(pattern, draft, pool) {
  const module = melodyReading({ ...draft, evolve: false }, pool);
  const steps = module.melodyCycle(0);
  const start = intOr(pattern.loopStart, 0);
  const end = start + intOr(pattern.loopLen, 0) - 1;
  const noteSteps = Math.max(1, intOr(draft.noteSteps, 1));
  const events = [];
  for (let step = 0; step < steps; step++) {
    const note = module.melodyNote(step);
    if (note < 0) continue;
    const on = start + STEP_TICKS * step;
    events.push({ tick: on, status: 0x90, note, velocity: module.melodyVelocity(step) });
    events.push({ tick: Math.min(end, on + STEP_TICKS * noteSteps - 1), status: 0x80, note, velocity: 0 });
  }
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
