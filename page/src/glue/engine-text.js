// The engine document as the page writes it: the plug-in's grammar with the page's number forms.
import {
  BAR,
  STEPS_PER_BAR,
  EUCLID_BANK_BEATS,
  RING_FIELD_LIST,
  activePattern,
  euclidOf,
  pageKeyOf,
  tuneRings,
} from '../model/index.js';
import { keyPool } from '../melody/melody-generator.js';
import { ringOutputItems } from '../model/ring-output.js';

export { keyPool };

const MOTIONS = ['random', 'walk', 'up', 'down', 'chord'];

// The shortest decimal text that reads back as the same number; "-" for a missing or non-finite value.
export function real(value) {
  if (value === undefined || value === null || value === '') return '-';
  const x = Number(value);
  return Number.isFinite(x) ? String(x) : '-';
}

function int(value, fallback) {
  const x = Number(value);
  return String(Number.isFinite(x) ? Math.round(x) : fallback);
}

const flag = (value) => (value ? '1' : '0');

function list(values, fallback = 0) {
  if (!Array.isArray(values)) return '';
  return values.map((v) => int(v, fallback)).join(',');
}

// The ring's value of a field; a ring's banks are 1 when it has none.
const valueOf = (ring, field) => (field.key === 'banks' ? ring.banks || 1 : ring[pageKeyOf(field.key)]);

// How the page writes each kind of ring field.
const ITEM_TEXT = {
  integer: (value, field) => int(value, field.default),
  real: (value) => real(value),
  optionalReal: (value) => real(value),
  flag: (value) => flag(value),
  lengthList: (value, field) => list(value, field.default),
  playedList: (value) => (Array.isArray(value) ? value.map((on) => (on ? 'x' : '.')).join('') : ''),
};

function ringLine(ring) {
  const items = RING_FIELD_LIST.filter((field) => !field.optional).map(
    (field) => `${field.key}=${ITEM_TEXT[field.kind](valueOf(ring, field), field)}`,
  );
  // Where the ring plays: written only when not the default.
  return ['ring', ...items, ...ringOutputItems(ring)].join(' ');
}

export function seedWord(seed) {
  const x = Math.trunc(Number(seed));
  if (!Number.isFinite(x)) return '1';
  return String(((x % 2 ** 32) + 2 ** 32) % 2 ** 32);
}

function melodyLine(song, draft) {
  return [
    'melody',
    `steps=${int(draft.steps, 16)}`,
    `pulses=${int(draft.pulses, 5)}`,
    `rotation=${int(draft.rotation, 0)}`,
    `motion=${MOTIONS.includes(draft.motion) ? draft.motion : 'walk'}`,
    `seed=${seedWord(draft.seed)}`,
    `noteSteps=${int(draft.noteSteps, 1)}`,
    `evolve=${flag(draft.evolve)}`,
    `pool=${keyPool(song, Number(draft.low), Number(draft.high)).join(',')}`,
  ].join(' ');
}

// The ring whose length sequence the recording follows: the selected ring when it is Manual,
// else the ring set.
function lengthOwner(ringSet) {
  const ring = ringSet.rings[ringSet.selected];
  return ring && ring.manual ? ring : ringSet;
}

export function engineText(model, { recording = false } = {}) {
  const song = model.song;
  const pattern = activePattern(model);
  const ringSet = euclidOf(song, pattern);
  tuneRings(song, ringSet, pattern.kind);
  const melodic = pattern.kind === 'melodic';
  const melodyView = melodic && model.view === 'melody';
  const stepsPerBar = Number(pattern.stepsPerBar) || STEPS_PER_BAR;
  const patternSteps = Math.round(pattern.loopLen / (BAR / stepsPerBar));
  const minSteps = recording ? (Number(lengthOwner(ringSet).banks) || 1) * EUCLID_BANK_BEATS * (stepsPerBar / 4) : 0;
  const lines = [
    'rotanova 1',
    `view ${melodyView ? 'melody' : 'rings'}`,
    `drum ${melodic ? '0' : '1'}`,
    `channel ${int(song.channel, 1)}`,
    // What notes played into the plug-in do (the song's input: 1 transposes, 2 restarts, 3 both); written only when set.
    ...(song.input & 1 ? ['inputTranspose 1'] : []),
    ...(song.input & 2 ? ['inputRestart 1'] : []),
    `swing ${real(ringSet.swing ?? 0)}`,
    `stepsPerBar ${stepsPerBar}`,
    `patternSteps ${patternSteps}`,
    `minSteps ${minSteps}`,
    `lengths banks=${int(ringSet.banks || 1, 1)} seq=${list(ringSet.lengthSeq)}`,
    ...ringSet.rings.slice(0, 16).map(ringLine),
  ];
  if (melodyView && model.melodyDraft) lines.push(melodyLine(song, model.melodyDraft));
  return lines.join('\n') + '\n';
}
