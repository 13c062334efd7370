import { describe, test, mock, beforeEach, afterEach } from 'node:test';
import assert from 'node:assert/strict';
import { createModel, activeRingSet, activePattern, uiState } from '../../src/model/index.js';
import { createGlue, RUN_STATE } from '../../src/glue/index.js';
import { installFakeNative } from '../support/fake-native.mjs';

// The page's glue wired to the fake native side, on fake timers. `held` is a "ui" text the plug-in
// holds; `before` runs between creation and the hand-shake (host values that arrive early).
function startPage({ held, before, pressed = () => false } = {}) {
  const win = {};
  const native = installFakeNative(win, { ui: held, tickMs: 16 });
  const model = createModel();
  const renders = [];
  const playheads = [];
  const warnings = [];
  const glue = createGlue({
    model,
    bridge: win,
    editor: { renderAll: () => renders.push(Date.now()), playhead: (step) => playheads.push(step) },
    isPressed: pressed,
    log: { warn: (...args) => warnings.push(args) },
  });
  const handlers = { ui: glue.onUiState, windowStart: glue.onWindowStart };
  win.stateChanged = (key, value) => handlers[key]?.(value);
  win.parameterChanged = glue.parameterChanged;
  before?.(native, glue);
  win.postMessage('plugin hello');
  mock.timers.tick(16);
  const ring = (i) => glue.euclid().rings[i];
  const edit = (change) => {
    change(glue.euclid());
    glue.scheduleSync();
  };
  const sent = () => native.log.filter((e) => e.type !== 'plugin');
  return { win, native, model, glue, renders, playheads, warnings, ring, edit, sent };
}

// Node's fake clock runs only the timers that were due when a tick began; time moves on here in
// small steps so that timers set by timers run too.
function advance(ms) {
  for (let t = 0; t < ms; t++) mock.timers.tick(1);
}

const compact = (entries) =>
  entries.map((e) =>
    e.type === 'setparam'
      ? `set ${e.index}=${e.value}`
      : e.type === 'editparam'
        ? `gesture ${e.index} ${e.started ? 'on' : 'off'}`
        : `state ${e.key}`,
  );

beforeEach(() => mock.timers.enable({ apis: ['setTimeout', 'setInterval', 'Date'], now: 1_000_000 }));
afterEach(() => mock.timers.reset());

describe('start-up hand-shake', () => {
  test('a new instance sends its window settings but no engine document until the first edit', () => {
    const p = startPage();
    advance(500);
    assert.deepEqual(compact(p.sent()), ['state ui']);
    p.edit((set) => (set.rings[0].hits = 5));
    advance(500);
    assert.deepEqual(compact(p.sent()).slice(1), [
      'gesture 4 on',
      'set 4=5',
      'state engine',
      'state ui',
      'gesture 4 off',
    ]);
  });

  test("the window's start draws the page again only when the host's values or restored settings changed it", () => {
    const stored = createModel();
    activeRingSet(stored).rings[0].hits = 7;
    const cases = [
      { name: 'nothing changed', options: {}, renders: 0 },
      {
        name: "the host's value equals the page's",
        options: { before: (native) => native.hostParameter(4, 4) },
        renders: 0,
      },
      { name: 'a host value differs', options: { before: (native) => native.hostParameter(4, 6) }, renders: 1 },
      { name: 'settings restored', options: { held: uiState(stored) }, renders: 1 },
    ];
    for (const c of cases) {
      const p = startPage(c.options);
      advance(500);
      assert.equal(p.renders.length, c.renders, c.name);
      assert.ok(
        compact(p.sent()).some((t) => t.startsWith('state ')),
        `${c.name}: the start's sync still runs`,
      );
    }
  });

  test('host values that arrive before the start win over the defaults and send nothing back', () => {
    const p = startPage({
      before: (native) => {
        native.hostParameter(4, 6);
        native.hostParameter(1, 3);
        native.hostParameter(9 + 6 * 2, 1);
      },
    });
    assert.equal(p.ring(0).hits, 6);
    assert.equal(p.model.song.channel, 3);
    assert.equal(p.ring(2).muted, true);
    advance(1000);
    assert.deepEqual(compact(p.sent()), ['state ui']);
  });

  test("a restored document is sent once, built from the stored rings and the host's values", () => {
    const stored = createModel();
    activeRingSet(stored).rings[0].hits = 7;
    stored.song.channel = 5;
    const p = startPage({ held: uiState(stored), before: (native) => native.hostParameter(10, 3) });
    p.glue.startPeriodicSync();
    advance(2000);
    const engines = p.native.engineDocuments();
    assert.equal(engines.length, 1);
    assert.match(engines[0], /^channel 5$/m);
    assert.match(engines[0], /^ring note=36 hits=7 /m);
    assert.match(engines[0], /^ring note=37 hits=3 /m, "the host's value of ring 2's hits wins");
    assert.equal(p.ring(0).hits, 7);
  });

  test("bad stored settings leave the page's model and say so only for unreadable JSON", () => {
    const cases = [
      { name: 'not base64', value: '%%%not*base64', warned: false },
      { name: 'not UTF-8', value: Buffer.from([0xff, 0xfe, 0x41]).toString('base64'), warned: false },
      { name: 'not JSON', value: Buffer.from('{rings: oops').toString('base64'), warned: true },
      {
        name: 'another version',
        value: Buffer.from(JSON.stringify({ version: 2, song: { channel: 9 } })).toString('base64'),
        warned: false,
      },
      { name: 'empty', value: '', warned: false },
    ];
    for (const c of cases) {
      const p = startPage();
      const before = uiState(p.model);
      p.win.stateChanged('ui', c.value);
      assert.equal(uiState(p.model), before, c.name);
      assert.equal(p.warnings.length, c.warned ? 1 : 0, c.name);
      if (c.warned) assert.equal(p.warnings[0][0], 'Rotanova: the saved settings could not be read');
      mock.timers.reset();
      mock.timers.enable({ apis: ['setTimeout', 'setInterval', 'Date'], now: 1_000_000 });
    }
  });

  test("a project restored while the window is open takes the stored settings under the host's values", () => {
    const p = startPage();
    advance(500);
    const stored = createModel();
    const [kick, rim] = activeRingSet(stored).rings;
    Object.assign(rim, { hits: 9, rotation: 2 });
    delete rim.fromPattern;
    kick.velocity = 0.5;
    // The host restores the engine state first and reports its parameters, then the "ui" state.
    p.native.hostParameter(10, 9);
    p.native.hostParameter(12, 2);
    advance(100);
    p.native.hostUiState(uiState(stored));
    assert.deepEqual([p.ring(1).hits, p.ring(1).rotation], [9, 2]);
    assert.equal(p.ring(0).velocity, 1, "the host's value wins over the stored one");
    advance(500);
    assert.deepEqual(p.native.engineDocuments(), [], 'the plug-in already holds these rings');
  });
});

describe('sync', () => {
  test('a burst of edits ends in one sync 120 ms after the last', () => {
    const p = startPage();
    advance(500);
    const start = p.sent().length;
    for (const hits of [5, 6, 7]) {
      p.edit((set) => (set.rings[0].hits = hits));
      advance(60);
    }
    advance(59);
    assert.equal(p.sent().length, start, 'nothing before 120 ms have passed since the last edit');
    advance(1);
    assert.deepEqual(compact(p.sent().slice(start)), ['gesture 4 on', 'set 4=7', 'state engine', 'state ui']);
  });

  test('parameters go out before the engine document, which goes before the window settings', () => {
    const p = startPage();
    advance(500);
    const start = p.sent().length;
    p.edit((set) => {
      set.swing = 0.25;
      set.rings[3].hits = 2;
      set.rings[3].steps = 12;
      delete set.rings[3].fromPattern;
    });
    advance(120);
    assert.deepEqual(compact(p.sent().slice(start)), [
      'gesture 0 on',
      'set 0=0.25',
      'gesture 22 on',
      'set 22=2',
      'gesture 23 on',
      'set 23=12',
      'state engine',
      'state ui',
    ]);
  });

  test('rapid changes of one parameter form one gesture that closes 350 ms after the last', () => {
    const p = startPage();
    advance(500);
    const start = p.sent().length;
    p.edit((set) => (set.rings[0].hits = 5));
    advance(200);
    p.edit((set) => (set.rings[0].hits = 6));
    advance(120 + 349);
    assert.deepEqual(
      compact(p.sent().slice(start)).filter((t) => !t.startsWith('state')),
      ['gesture 4 on', 'set 4=5', 'set 4=6'],
    );
    advance(1);
    assert.deepEqual(compact(p.sent().slice(start)).at(-1), 'gesture 4 off');
  });

  test('the periodic sync carries edits without a change notice, but not while the user holds a control', () => {
    let holding = true;
    const p = startPage({ pressed: () => holding });
    p.glue.startPeriodicSync();
    advance(500);
    p.glue.userActed();
    p.glue.euclid().rings[0].hits = 3;
    advance(600);
    assert.equal(p.native.engineDocuments().length, 0);
    holding = false;
    advance(150);
    assert.equal(p.native.engineDocuments().length, 1);
  });

  test('the periodic sync looks at the model only after the user acted, so an untouched editor does no work', () => {
    const p = startPage();
    p.glue.startPeriodicSync();
    advance(500);
    let reads = 0;
    const model = p.model;
    const song = model.song;
    // Every sync reads the song to write the document; count the reads.
    model.song = new Proxy(song, { get: (target, key) => (reads++, target[key]) });
    advance(3000);
    assert.equal(reads, 0, 'no sync ran while nobody touched the editor');
    p.glue.userActed();
    advance(150);
    assert.ok(reads > 0, 'the first periodic sync after the input looked for edits');
    model.song = song;
  });

  test('nothing is synced before the window has started', () => {
    const win = {};
    const native = installFakeNative(win);
    const glue = createGlue({ model: createModel(), bridge: win });
    glue.euclid().rings[0].hits = 2;
    glue.scheduleSync();
    glue.syncToPlugin();
    advance(1000);
    assert.deepEqual(native.log, []);
  });
});

describe('values from the host', () => {
  test('the echo of a sent value is ignored; an automation a second later is applied and re-rendered 60 ms later', () => {
    const p = startPage();
    advance(500);
    p.edit((set) => (set.rings[0].hits = 5));
    advance(120);
    p.native.hostParameter(4, 5);
    advance(100);
    p.native.hostParameter(4, 9);
    assert.equal(p.ring(0).hits, 5, "a value within 700 ms of the page's own is its echo");
    advance(1000);
    const renders = p.renders.length;
    const engines = p.native.engineDocuments().length;
    p.native.hostParameter(4, 9);
    assert.equal(p.ring(0).hits, 9);
    advance(59);
    assert.equal(p.renders.length, renders);
    advance(1);
    assert.equal(p.renders.length, renders + 1);
    advance(500);
    assert.equal(p.native.engineDocuments().length, engines, 'the plug-in already holds the change');
    assert.equal(p.native.uiDocuments().at(-1).includes('"hits":9'), true, 'the window settings still go out');
  });

  test('the host-driven re-render waits while the user holds a control', () => {
    let holding = false;
    const p = startPage({ pressed: () => holding });
    advance(500);
    const renders = p.renders.length;
    holding = true;
    p.native.hostParameter(5, 8);
    advance(100);
    assert.equal(p.renders.length, renders);
    assert.equal(p.ring(0).steps, 8);
  });

  test('values within a millionth of the known one, bad values and unknown indices change nothing', () => {
    const p = startPage();
    advance(500);
    const before = uiState(p.model);
    for (const [index, value] of [
      [4, 4.0000001],
      [4, NaN],
      [5, Infinity],
      [100, 3],
      [-1, 3],
      [4.5, 2],
      [1, 'x'],
    ]) {
      p.win.parameterChanged(index, value);
    }
    advance(100);
    assert.equal(uiState(p.model), before);
  });

  test('the playhead and the run state', () => {
    const p = startPage();
    const cases = [
      [5.4, 5],
      [-1, null],
      [0, 0],
      [NaN, null],
      [15.5, 16],
    ];
    for (const [value] of cases) p.win.parameterChanged(2, value);
    assert.deepEqual(
      p.playheads,
      cases.map(([, step]) => step),
    );
    p.glue.euclidPreview.start();
    assert.equal(p.glue.euclidPreview.running, true);
    p.win.parameterChanged(3, 1);
    assert.equal(p.glue.state.previewRequested, false);
    assert.equal(p.glue.state.runState, RUN_STATE.withDaw);
  });
});

describe('applying host values to the model', () => {
  const glueWith = (setup) => {
    const model = createModel();
    const glue = createGlue({ model, bridge: {} });
    setup?.(glue.euclid(), model);
    return { model, glue, set: glue.euclid() };
  };
  const cases = [
    { name: 'swing is clamped', index: 0, value: 0.7, check: (g) => g.set.swing === 0.5 },
    { name: 'channel is rounded and clamped', index: 1, value: 16.6, check: (g) => g.model.song.channel === 16 },
    { name: 'channel rounds halves up', index: 1, value: 2.5, check: (g) => g.model.song.channel === 3 },
    { name: 'playhead is no model value', index: 2, value: 3, result: false },
    { name: 'running is no model value', index: 3, value: 1, result: false },
    { name: 'index 100 is out of range', index: 100, value: 1, result: false },
    {
      name: 'hits detach and clamp to steps',
      index: 4 + 6,
      value: 40,
      check: (g) => g.set.rings[1].hits === 16 && g.set.rings[1].fromPattern === undefined,
    },
    {
      name: 'steps clamp hits and rotation',
      setup: (set) => Object.assign(set.rings[0], { hits: 8, rotation: 6 }),
      index: 5,
      value: 5,
      check: (g) => g.set.rings[0].steps === 5 && g.set.rings[0].hits === 5 && g.set.rings[0].rotation === 4,
    },
    {
      name: 'rotation turns a step list and keeps it',
      setup: (set) => Object.assign(set.rings[0], { steps: 4, rotation: 0, played: [true, false, false, false] }),
      index: 6,
      value: 1,
      check: (g) =>
        JSON.stringify(g.set.rings[0].played) === '[false,true,false,false]' && g.set.rings[0].rotation === 1,
    },
    {
      name: 'velocity is clamped, not rounded',
      index: 7 + 6 * 2,
      value: 0.456,
      check: (g) => g.set.rings[2].velocity === 0.456 && g.set.rings[2].fromPattern === undefined,
    },
    { name: 'chance is clamped', index: 8, value: -3, check: (g) => g.set.rings[0].chance === 0 },
    {
      name: 'mute keeps the placeholder mark',
      index: 9 + 6,
      value: 0.5,
      check: (g) => g.set.rings[1].muted === true && g.set.rings[1].fromPattern === true,
    },
    { name: 'not a number', index: 4, value: NaN, result: false, check: (g) => g.set.rings[0].hits === 4 },
    {
      name: 'a position with no ring',
      setup: (set, model) => (model.song.kind = 'melodic'),
      index: 4 + 6 * 10,
      value: 3,
      result: false,
    },
  ];
  for (const c of cases) {
    test(c.name, () => {
      const g = glueWith(c.setup);
      assert.equal(g.glue.setHostValue(c.index, c.value), c.result ?? true);
      if (c.check) assert.ok(c.check({ ...g, set: g.glue.euclid() }));
    });
  }

  test('positions with no ring read as an empty ring', () => {
    const { glue, model } = glueWith();
    model.song.kind = 'melodic';
    const values = glue.hostValues();
    assert.equal(values.length, 100);
    assert.ok(Number.isNaN(values[2]) && Number.isNaN(values[3]));
    assert.deepEqual(values.slice(4, 10), [5, 16, 0, 1, 1, 0]);
    assert.deepEqual(values.slice(4 + 6 * 8, 4 + 6 * 9), [0, 16, 0, 1, 1, 0]);
    glue.euclid().rings.splice(0, 1);
    assert.deepEqual(glue.hostValues().slice(4 + 6 * 7, 4 + 6 * 8), [0, 16, 0, 1, 1, 0]);
  });
});

describe('preview and audition', () => {
  test('start asks for the latest document and the preview; stop only stops what the plug-in plays', () => {
    const p = startPage();
    advance(500);
    p.glue.euclid().rings[0].hits = 3;
    const start = p.sent().length;
    p.glue.euclidPreview.start();
    assert.deepEqual(compact(p.sent().slice(start)), [
      'gesture 4 on',
      'set 4=3',
      'state engine',
      'state ui',
      'state preview',
    ]);
    assert.equal(p.native.states.get('preview'), '1');
    p.glue.euclidPreview.stop();
    assert.equal(p.native.states.get('preview'), '1', 'the plug-in had not said it was previewing');
    assert.equal(p.playheads.at(-1), null);
    p.glue.euclidPreview.start();
    p.win.parameterChanged(3, 2);
    p.glue.euclidPreview.stop();
    assert.equal(p.native.states.get('preview'), '0');
  });

  test('while the host plays, start does nothing', () => {
    const p = startPage();
    p.win.parameterChanged(3, 1);
    const start = p.sent().length;
    p.glue.euclidPreview.start();
    assert.equal(p.sent().length, start);
    assert.equal(p.glue.euclidPreview.running, true);
  });

  test('an audition sends the note and ends it 150 ms later', () => {
    const p = startPage();
    p.glue.auditionNote(38);
    advance(149);
    const notes = () =>
      p.native
        .sent('setstate')
        .filter((e) => e.key === 'note')
        .map((e) => e.value);
    assert.deepEqual(notes(), ['38 100']);
    advance(1);
    assert.deepEqual(notes(), ['38 100', '38 0']);
  });
});
