// The lines of the engine document as the page writes them: the plug-in's grammar with the page's
// number forms. The glue writes whole documents of them for the plug-in (glue/engine-text.js);
// the step rules and the melody write small ones for the generator module.
import { RING_FIELD_LIST, pageKeyOf } from './ring-fields.js';
import { ringOutputItems } from './ring-output.js';

export const MOTIONS = ['random', 'walk', 'up', 'down', 'chord'];

// The shortest decimal text that reads back as the same number; "-" for a missing or non-finite value.
export function real(value) {
  if (value === undefined || value === null || value === '') return '-';
  const x = Number(value);
  return Number.isFinite(x) ? String(x) : '-';
}

export function int(value, fallback) {
  const x = Number(value);
  return String(Number.isFinite(x) ? Math.round(x) : fallback);
}

export const flag = (value) => (value ? '1' : '0');

export function list(values, fallback = 0) {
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

export function ringLine(ring) {
  const items = RING_FIELD_LIST.filter((field) => !field.optional).map(
    (field) => `${field.key}=${ITEM_TEXT[field.kind](valueOf(ring, field), field)}`,
  );
  // Where the ring plays: written only when not the default.
  return ['ring', ...items, ...ringOutputItems(ring)].join(' ');
}

// The shared length sequence of a ring set.
export const lengthsLine = (ringSet) => `lengths banks=${int(ringSet.banks || 1, 1)} seq=${list(ringSet.lengthSeq)}`;

export function seedWord(seed) {
  const x = Math.trunc(Number(seed));
  if (!Number.isFinite(x)) return '1';
  return String(((x % 2 ** 32) + 2 ** 32) % 2 ** 32);
}

// A melody draft with the notes of its pool.
export function melodyLine(draft, pool) {
  return [
    'melody',
    `steps=${int(draft.steps, 16)}`,
    `pulses=${int(draft.pulses, 5)}`,
    `rotation=${int(draft.rotation, 0)}`,
    `motion=${MOTIONS.includes(draft.motion) ? draft.motion : 'walk'}`,
    `seed=${seedWord(draft.seed)}`,
    `noteSteps=${int(draft.noteSteps, 1)}`,
    `evolve=${flag(draft.evolve)}`,
    `pool=${pool.join(',')}`,
  ].join(' ');
}
