// The settings of a ring and the plug-in's parameter layout, as the plug-in's own tables
// give them: ring-fields.json is written from engine/RingFields.hpp and
// engine/ParameterLayout.hpp by tools/rotanova-ring-fields.cpp (a test fails when it is
// out of date). The document writer, the defaults of new rings, the clamps and the glue's
// parameters all come from here.
import description from './ring-fields.json' with { type: 'json' };

const freezeEach = (list) => Object.freeze(list.map((entry) => Object.freeze({ ...entry })));

export const MAX_RINGS = description.maxRings;

// Every ring field in the document's order: { key, kind, default, minimum, maximum, optional }.
// An optional field is written only when it differs from its default, and a ring without it has
// the default (see ring-output.js). Kinds:
// "integer" (the plug-in rounds and clamps it), "real" (the range is what the controls and
// parameters offer), "optionalReal" (a real that may be absent), "flag", "lengthList",
// "playedList" and "rate" (one of the field's `values`, the document's texts; see ring-rate.js).
export const RING_FIELD_LIST = freezeEach(description.ringFields);

// The same fields by key.
export const RING_FIELD = Object.freeze(Object.fromEntries(RING_FIELD_LIST.map((field) => [field.key, field])));

// Where the page's ring keeps a field, when not under the document's key.
const PAGE_KEYS = Object.freeze({ seq: 'lengthSeq' });
export const pageKeyOf = (key) => PAGE_KEYS[key] ?? key;

// A new ring is made with its note, hits, steps and rotation; every other number starts at
// its field's default. Flags start unset, optional reals absent and lists empty.
const MADE_WITH = Object.freeze(['note', 'hits', 'steps', 'rotation']);
export const RING_DEFAULTS = Object.freeze(
  Object.fromEntries(
    RING_FIELD_LIST.filter(
      (field) =>
        (field.kind === 'integer' || field.kind === 'real') && !field.optional && !MADE_WITH.includes(field.key),
    ).map((field) => [pageKeyOf(field.key), field.default]),
  ),
);

const isNumber = (value) => typeof value === 'number' && Number.isFinite(value);
const within = (value, field) => Math.min(field.maximum, Math.max(field.minimum, value));

function clampOf(field) {
  switch (field.kind) {
    case 'integer':
      return (value) => (isNumber(value) ? within(Math.round(value), field) : field.default);
    case 'real':
      return (value) => (isNumber(value) ? within(value, field) : field.default);
    case 'optionalReal':
      return (value) => (isNumber(value) ? within(value, field) : undefined);
    case 'flag':
      return (value) => Boolean(value);
    case 'lengthList':
      return (values) =>
        Array.isArray(values) ? values.map((v) => (isNumber(v) ? within(Math.round(v), field) : field.default)) : [];
    case 'playedList':
      return (values) => (Array.isArray(values) ? values.slice(0, field.maximum).map(Boolean) : []);
    case 'rate':
      return (value) => (field.values.includes(String(value)) ? String(value) : undefined);
    default:
      return (value) => value;
  }
}

// One clamp per field, by key: a value in the field's range (a number that is no number
// becomes the default; an optional real becomes absent, undefined).
export const RING_CLAMP = Object.freeze(
  Object.fromEntries(RING_FIELD_LIST.map((field) => [field.key, clampOf(field)])),
);

export const clampRingField = (key, value) => RING_CLAMP[key](value);

// The plug-in's parameters: { count, swing, channel, playhead, running, ringFirst, perRing,
// ring }, where ring lists a ring's parameters in order as { field, symbol, name }: ring r's
// parameter k is at ringFirst + perRing × r + k.
export const PARAMETER_LAYOUT = Object.freeze({
  ...description.parameters,
  ring: freezeEach(description.parameters.ring),
});
