// The glue and the model against hostile input from the plug-in side: "ui" values that are not
// base64, not JSON, of another version or with wrong types in every field, and parameter values
// that are NaN, infinite or out of range. The page must never throw out of its handlers, must
// keep its model where it refuses a value, and must go on writing well-formed engine documents
// with every parameter in its range.
import { describe, test, mock, beforeEach, afterEach } from 'node:test';
import assert from 'node:assert/strict';
import { createModel } from '../../src/model/index.js';
import { createGlue } from '../../src/glue/index.js';
import { installFakeNative } from '../support/fake-native.mjs';

beforeEach(() => mock.timers.enable({ apis: ['setTimeout', 'setInterval', 'Date'], now: 5_000_000 }));
afterEach(() => mock.timers.reset());

function advance(ms) {
  for (let t = 0; t < ms; t += 10) mock.timers.tick(10);
}

// The page wired to the fake native side, started (hello answered, window started).
function startedPage() {
  const win = {};
  const native = installFakeNative(win, { tickMs: 16 });
  const model = createModel();
  const warnings = [];
  const glue = createGlue({
    model,
    bridge: win,
    log: { warn: (...a) => warnings.push(a), error: (...a) => warnings.push(a) },
  });
  const handlers = { ui: glue.onUiState, windowStart: glue.onWindowStart };
  win.stateChanged = (key, value) => handlers[key]?.(value);
  win.parameterChanged = glue.parameterChanged;
  win.postMessage('plugin hello');
  advance(20);
  return { win, native, model, glue, warnings };
}

const base64 = (text) => Buffer.from(text, 'utf8').toString('base64');

// The engine document grammar, checked value by value: the page must never write a value the
// engine would read as something other than what the page meant.
const INTEGER = /^-?\d+$/;
const REAL = /^(-|-?\d+(\.\d+)?(e[-+]\d+)?)$/;
const RING_KEYS = {
  note: INTEGER,
  hits: INTEGER,
  steps: INTEGER,
  rotation: INTEGER,
  velocity: REAL,
  velocityTo: REAL,
  accent: REAL,
  accentTo: REAL,
  chance: REAL,
  ratchet: INTEGER,
  humanize: REAL,
  nudge: REAL,
  length: INTEGER,
  octave: REAL,
  muted: /^[01]$/,
  soloed: /^[01]$/,
  manual: /^[01]$/,
  fromPattern: /^[01]$/,
  banks: INTEGER,
  seq: /^(-?\d+(,-?\d+)*)?$/,
  played: /^[x.]*$/,
};
const MELODY_KEYS = {
  steps: INTEGER,
  pulses: INTEGER,
  rotation: INTEGER,
  motion: /^(random|walk|up|down|chord)$/,
  seed: /^\d+$/,
  noteSteps: INTEGER,
  evolve: /^[01]$/,
  pool: /^(\d+(,\d+)*)?$/,
};
const GLOBALS = {
  view: /^(rings|melody)$/,
  drum: /^[01]$/,
  channel: /^([1-9]|1[0-6])$/,
  swing: REAL,
  stepsPerBar: INTEGER,
  patternSteps: INTEGER,
  minSteps: INTEGER,
};

function checkItems(line, keys, what) {
  const items = line.split(' ').slice(1);
  assert.deepEqual(
    items.map((item) => item.slice(0, item.indexOf('='))),
    Object.keys(keys),
    `${what} items in order`,
  );
  for (const item of items) {
    const [key, value] = [item.slice(0, item.indexOf('=')), item.slice(item.indexOf('=') + 1)];
    assert.match(value, keys[key], `${what} ${key}`);
  }
}

function checkEngineDocument(text) {
  assert.ok(text.endsWith('\n'), 'the document ends with a line feed');
  const lines = text.slice(0, -1).split('\n');
  assert.equal(lines[0], 'rotanova 1');
  for (const line of lines.slice(1)) {
    const kind = line.split(' ')[0];
    if (kind === 'ring') checkItems(line, RING_KEYS, 'ring');
    else if (kind === 'melody') checkItems(line, MELODY_KEYS, 'melody');
    else if (kind === 'lengths') assert.match(line, /^lengths banks=-?\d+ seq=(-?\d+(,-?\d+)*)?$/);
    else {
      assert.ok(kind in GLOBALS, `known line ${line}`);
      assert.match(line.slice(kind.length + 1), GLOBALS[kind], line);
    }
  }
  assert.ok(lines.filter((l) => l.startsWith('ring')).length <= 16, 'at most 16 rings');
}

const RANGES = [[0, 0.5], [1, 16], null, null];
for (let r = 0; r < 16; r++) RANGES.push([0, 64], [2, 64], [0, 63], [0, 1], [0, 1], [0, 1]);

// The page keeps working: its handlers ran, its documents are well formed, every parameter it
// would send is in range, and an edit still reaches the plug-in.
function checkStillWorking(p) {
  checkEngineDocument(p.glue.engineText());
  assert.equal(JSON.parse(p.glue.uiState()).version, 1);
  const values = p.glue.hostValues();
  assert.equal(values.length, 100);
  values.forEach((value, index) => {
    if (!RANGES[index]) return;
    assert.ok(Number.isFinite(value), `parameter ${index} is a number (${value})`);
    assert.ok(value >= RANGES[index][0] && value <= RANGES[index][1], `parameter ${index} = ${value} in range`);
  });
  const before = p.native.engineDocuments().length;
  const ring = p.glue.euclid().rings[0];
  ring.muted = !ring.muted;
  p.glue.scheduleSync();
  advance(200);
  const documents = p.native.engineDocuments();
  assert.equal(documents.length, before + 1, 'an edit still sends the engine document');
  checkEngineDocument(documents.at(-1));
}

describe('a "ui" value the page cannot use', () => {
  const refused = [
    ['not base64', '%%%not base64%%%'],
    ['base64 of bytes that are not UTF-8', Buffer.from([0xff, 0xfe, 0x80]).toString('base64')],
    ['a number', 42],
    ['null', null],
    ['an object', { version: 1 }],
    ['not JSON', base64('{ version: 1, song:')],
    ['JSON that is not an object', base64('[1,2,3]')],
    ['JSON null', base64('null')],
    ['another version', base64(JSON.stringify({ version: 2, song: { channel: 9 } }))],
    ['a version that is a string', base64(JSON.stringify({ version: '1', song: { channel: 9 } }))],
    ['no version', base64(JSON.stringify({ song: { channel: 9 } }))],
  ];
  for (const [what, value] of refused) {
    test(`${what}: nothing changes and nothing throws`, () => {
      const p = startedPage();
      const settings = p.glue.uiState();
      const engine = p.glue.engineText();
      assert.doesNotThrow(() => p.win.stateChanged('ui', value));
      advance(200);
      assert.equal(p.glue.uiState(), settings);
      assert.equal(p.glue.engineText(), engine);
      checkStillWorking(p);
    });
  }
});

// A settings document of version 1 with a wrong value in one place: each field, each kind of wrong.
const WRONG = ['text', '', null, true, [], {}, [1, 'x'], -1, 1e9, 2.5, 'NaN', { length: 3 }];
const RING_FIELDS = [
  'note',
  'degree',
  'hits',
  'steps',
  'rotation',
  'played',
  'velocity',
  'velocityTo',
  'accent',
  'accentTo',
  'chance',
  'ratchet',
  'humanize',
  'nudge',
  'length',
  'octave',
  'muted',
  'soloed',
  'manual',
  'lengthSeq',
  'banks',
  'fromPattern',
];
const PLACES = [
  ['song'],
  ['song', 'kind'],
  ['song', 'root'],
  ['song', 'scale'],
  ['song', 'octave'],
  ['song', 'channel'],
  ['song', 'melodyBars'],
  ['song', 'pads'],
  ['song', 'pads', 0],
  ['song', 'pads', 0, 'note'],
  ['song', 'pads', 0, 'label'],
  ['view'],
  ['presetAt'],
  ['presetAt', 'rings:drums'],
  ['euclid'],
  ['euclid', 'drums'],
  ['euclid', 'melodic'],
  ['euclid', 'drums', 'rings'],
  ['euclid', 'drums', 'rings', 0],
  ['euclid', 'drums', 'selected'],
  ['euclid', 'drums', 'swing'],
  ['euclid', 'drums', 'lengthSeq'],
  ['euclid', 'drums', 'banks'],
  ['euclid', 'melodic', 'scale'],
  ['euclid', 'melodic', 'rings'],
  ...RING_FIELDS.map((field) => ['euclid', 'drums', 'rings', 0, field]),
  ...RING_FIELDS.map((field) => ['euclid', 'melodic', 'rings', 0, field]),
  ['melody'],
  ...['steps', 'pulses', 'rotation', 'low', 'high', 'motion', 'seed', 'noteSteps', 'evolve'].map((f) => ['melody', f]),
];

function validSettings(kind) {
  const ring = {
    note: 36,
    hits: 3,
    steps: 8,
    rotation: 1,
    velocity: 0.8,
    accent: 0.2,
    chance: 1,
    ratchet: 1,
    humanize: 0,
    nudge: 0,
    length: 1,
    octave: 0,
    muted: false,
    soloed: false,
    lengthSeq: [],
    banks: 1,
  };
  return {
    version: 1,
    song: { kind, root: 2, scale: 1, octave: 0, channel: 3, melodyBars: 2, pads: [{ note: 36, label: 'Kick' }] },
    view: kind === 'melodic' ? 'melody' : 'rings',
    presetAt: { 'rings:drums': 1 },
    euclid: {
      drums: { rings: [{ ...ring }], selected: 0, swing: 0.1, lengthSeq: [], banks: 1 },
      melodic: { rings: [{ ...ring, degree: 2 }], selected: 0, swing: 0, lengthSeq: [], banks: 1, scale: 3 },
    },
    melody: {
      steps: 16,
      pulses: 5,
      rotation: 0,
      low: 48,
      high: 72,
      motion: 'walk',
      seed: 7,
      noteSteps: 1,
      evolve: false,
    },
  };
}

function withValue(document, place, value) {
  let at = document;
  for (const key of place.slice(0, -1)) at = at[key];
  at[place.at(-1)] = value;
  return document;
}

describe('a version-1 "ui" document with a wrong type in a field', () => {
  for (const kind of ['drums', 'melodic']) {
    for (const place of PLACES) {
      test(`${kind}: ${place.join('.')}`, () => {
        for (const wrong of WRONG) {
          const p = startedPage();
          const text = JSON.stringify(withValue(validSettings(kind), place, wrong));
          assert.doesNotThrow(
            () => p.win.stateChanged('ui', base64(text)),
            `${place.join('.')} = ${JSON.stringify(wrong)}`,
          );
          advance(200);
          try {
            checkStillWorking(p);
          } catch (error) {
            error.message = `${place.join('.')} = ${JSON.stringify(wrong)}: ${error.message}`;
            throw error;
          }
        }
      });
    }
  }
});

describe('parameter values from the host that are not usable', () => {
  const values = [NaN, Infinity, -Infinity, -1e9, 1e9, -0.5, 0.49999, 0.5, 64.5, 1e-300, '7', null, undefined, {}];
  const indices = [0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 99, 100, -1, 1e9, 4.5, NaN, '4'];
  test('leave every parameter in its range and the documents well formed', () => {
    const p = startedPage();
    for (const index of indices) {
      for (const value of values) {
        assert.doesNotThrow(() => p.win.parameterChanged(index, value), `parameterChanged(${index}, ${value})`);
        advance(1000); // out of the echo window, so every value is taken
        try {
          checkStillWorking(p);
        } catch (error) {
          error.message = `parameterChanged(${String(index)}, ${String(value)}): ${error.message}`;
          throw error;
        }
      }
    }
  });
  test('the melodic kind with fewer than 16 rings keeps the missing rings out of the model', () => {
    const p = startedPage();
    p.win.stateChanged('ui', base64(JSON.stringify(validSettings('melodic'))));
    advance(200);
    const rings = p.glue.euclid().rings.length;
    for (let index = 4; index < 100; index++) p.win.parameterChanged(index, 1e9);
    advance(1000);
    assert.equal(p.glue.euclid().rings.length, rings);
    checkStillWorking(p);
  });
});
