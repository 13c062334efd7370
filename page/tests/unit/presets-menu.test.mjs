import { test } from 'node:test';
import assert from 'node:assert/strict';
import { activePattern, createModel, activeRingSet } from '../../src/model/index.js';
import {
  chooseLengthPreset,
  choosePreset,
  presetButtonLabel,
  presetMenuItems,
  presetMenuKey,
  steppedIndex,
} from '../../src/presets/preset-menu.js';
import { LENGTH_PRESETS } from '../../src/presets/length-presets.js';

// The editor context, recording what the presets ask of it.
function fakeApp(model = createModel()) {
  const calls = [];
  return {
    model,
    calls,
    toast: (text) => calls.push(['toast', text]),
    commit: () => calls.push(['commit']),
    render: () => calls.push(['render']),
    showBank: (bank) => calls.push(['showBank', bank]),
    popupMenu: () => {},
  };
}

test('the stepper wraps at both ends and starts at either end', () => {
  const cases = [
    [null, 1, 30, 0],
    [null, -1, 30, 29],
    [0, -1, 30, 29],
    [29, 1, 30, 0],
    [12, 1, 30, 13],
    [3, -1, 8, 2],
  ];
  for (const [current, direction, count, next] of cases) assert.equal(steppedIndex(current, direction, count), next);
});

test('the menu key and the button label follow the kind and the tab', () => {
  const model = createModel();
  model.presetAt = { 'rings:drums': 1, 'rings:melodic': 22, melody: 7 };
  const cases = [
    { kind: 'drums', view: 'rings', key: 'rings:drums', label: 'Techno' },
    { kind: 'melodic', view: 'rings', key: 'rings:melodic', label: 'Hook' },
    { kind: 'melodic', view: 'melody', key: 'melody', label: 'Evolving' },
  ];
  for (const { kind, view, key, label } of cases) {
    Object.assign(model.song, { kind });
    model.view = view;
    assert.equal(presetMenuKey(model), key);
    assert.equal(presetButtonLabel(model), label);
  }
  for (const stored of [32, -1, 1.5, '2', null]) {
    model.presetAt = { 'rings:drums': stored };
    model.song.kind = 'drums';
    model.view = 'rings';
    assert.equal(presetButtonLabel(model), 'Presets', `stored ${stored}`);
  }
  model.presetAt = null;
  assert.equal(presetButtonLabel(model), 'Presets');
});

test('choosing a ring preset remembers it, shows bank 0, toasts, commits and renders', () => {
  const app = fakeApp();
  choosePreset(app, 'rings:drums', 0);
  assert.deepEqual(app.model.presetAt, { 'rings:drums': 0 });
  assert.deepEqual(app.calls, [
    ['showBank', 0],
    [
      'toast',
      'Rotanova preset Four on the Floor: kick on every beat, clap on 2 and 4, open hat between, a clap roll at the end',
    ],
    ['commit'],
    ['render'],
  ]);
});

test('choosing a melody preset sets the draft and renders without an undo entry', () => {
  const model = createModel();
  model.song.kind = 'melodic';
  model.song.melodyBars = 2;
  model.view = 'melody';
  const app = fakeApp(model);
  presetMenuItems(app)
    .find((item) => item.label === 'Bass walk')
    .action();
  assert.deepEqual(app.calls, [['toast', 'Melody preset Bass walk: an octave lower, one note a beat'], ['render']]);
  assert.equal(model.presetAt.melody, 6);
  const { pattern, ...draft } = model.melodyDraft;
  assert.equal(pattern, model.patterns.melodic);
  assert.deepEqual(draft, {
    steps: 32,
    pulses: 8,
    rotation: 0,
    low: 48,
    high: 60,
    motion: 'walk',
    seed: 1,
    noteSteps: 3,
    evolve: false,
  });
});

test('the rings menu has its groups, then the length sequences', () => {
  const app = fakeApp();
  const items = presetMenuItems(app);
  assert.deepEqual(
    items.map((i) => [i.label, i.action.length]),
    [
      ['House & Techno', 5],
      ['Industrial & Schranz', 5],
      ['Breaks & Hip-hop', 5],
      ['Trap & Drill', 3],
      ['Latin & Afro', 5],
      ['Euclidean', 4],
      ['Fills & Builds', 3],
      ['Rates', 2],
      ['Length sequences', 10],
    ],
  );
  items[4].action[0].action();
  assert.equal(app.model.presetAt['rings:drums'], 18, 'the flat index of "Tresillo · Clave"');
});

test('a length sequence on a Manual ring names that ring in its toast', () => {
  const app = fakeApp();
  const ringSet = activeRingSet(app.model);
  const snare = ringSet.rings.findIndex((r) => r.note === 38);
  ringSet.selected = snare;
  ringSet.rings[snare].manual = true;
  chooseLengthPreset(app, LENGTH_PRESETS[2]);
  assert.deepEqual(app.calls[1], [
    'toast',
    'Length sequence Double time in bar 4: bar 4 twice as busy · only Snare (Manual)',
  ]);
  assert.equal(ringSet.rings[snare].lengthSeq[12], 8);
  assert.deepEqual(ringSet.lengthSeq, []);
  ringSet.selected = 0;
  chooseLengthPreset(app, LENGTH_PRESETS[2]);
  assert.deepEqual(app.calls[5], ['toast', 'Length sequence Double time in bar 4: bar 4 twice as busy · all rings']);
  assert.equal(app.model.presetAt['rings:drums'], undefined, 'length sequences are not remembered');
});
