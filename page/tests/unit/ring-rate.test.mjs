// A ring's rate on the page: kept as the document's text only when it is not 1, written at the
// end of the ring's line in the engine document as the plug-in reads it, named for the card and
// shown as a badge in the ring list.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { activePattern, createModel, activeRingSet, restore, uiState } from '../../src/model/index.js';
import {
  RATE_TEXTS,
  rateLabel,
  ringRate,
  ringRateBadge,
  ringRateItems,
  setRingRate,
} from '../../src/model/ring-rate.js';
import { ringStepPlaying } from '../../src/model/step-rules.js';
import { engineText } from '../../src/glue/engine-text.js';
import { DRUM_PRESETS, applyDrumPreset } from '../../src/presets/apply-presets.js';

test("the rates are the plug-in's, slowest first", () => {
  assert.deepEqual(RATE_TEXTS, ['1/4', '1/3', '1/2', '2/3', '3/4', '1', '4/3', '3/2', '2', '3', '4']);
  assert.equal(rateLabel('1/2'), '×1/2 · half');
  assert.equal(rateLabel('3/2'), '×3/2 · triplets');
  assert.equal(rateLabel('2/3'), '×2/3 · dotted');
  for (const text of RATE_TEXTS) assert.match(rateLabel(text), new RegExp(`^×${text} · \\w`));
});

test('a rate other than 1 is kept, written and shown; anything else leaves the ring without one', () => {
  const cases = [
    [undefined, '1', [], ''],
    ['1', '1', [], ''],
    ['3/2', '3/2', ['rate=3/2'], '×3/2'],
    ['1/4', '1/4', ['rate=1/4'], '×1/4'],
    [2, '2', ['rate=2'], '×2'],
    ['5', '1', [], ''],
    ['7/2', '1', [], ''],
    ['0/1', '1', [], ''],
    ['-2', '1', [], ''],
    ['fast', '1', [], ''],
  ];
  for (const [value, rate, items, badge] of cases) {
    const ring = {};
    setRingRate(ring, value);
    const what = JSON.stringify(value);
    assert.equal(ringRate(ring), rate, what);
    assert.equal('rate' in ring, rate !== '1', what);
    assert.deepEqual(ringRateItems(ring), items, what);
    assert.equal(ringRateBadge(ring), badge, what);
  }
});

test("the engine document carries each ring's rate after where it plays", () => {
  const model = createModel();
  const rings = activeRingSet(model).rings;
  const ringLines = () =>
    engineText(model)
      .split('\n')
      .filter((line) => line.startsWith('ring '));
  const before = ringLines();
  assert.ok(
    before.every((line) => !line.includes('rate=')),
    'the default song has no rates',
  );
  for (const text of RATE_TEXTS) {
    setRingRate(rings[1], text);
    const lines = ringLines();
    assert.equal(lines[0], before[0]);
    assert.equal(lines[1], text === '1' ? before[1] : `${before[1]} rate=${text}`);
  }
  Object.assign(rings[1], { channel: 10 });
  setRingRate(rings[1], '3/4');
  assert.match(ringLines()[1], / played=\S* channel=10 rate=3\/4$/);
});

test('the "ui" document keeps the rates; rates the page cannot use restore as 1', () => {
  const model = createModel();
  const rings = activeRingSet(model).rings;
  setRingRate(rings[2], '2/3');
  const saved = JSON.parse(uiState(model));
  const back = createModel();
  assert.equal(restore(back, JSON.stringify(saved)), true);
  assert.deepEqual(
    activeRingSet(back).rings.map((ring) => ringRate(ring)),
    rings.map((ring, i) => (i === 2 ? '2/3' : '1')),
  );
  assert.equal(engineText(back), engineText(model));

  const drums = saved.euclid.drums.rings;
  Object.assign(drums[0], { rate: '5' });
  Object.assign(drums[1], { rate: 1.5 });
  Object.assign(drums[2], { rate: null });
  const odd = createModel();
  assert.equal(restore(odd, JSON.stringify(saved)), true);
  assert.ok(activeRingSet(odd).rings.every((ring) => !('rate' in ring)));
  assert.equal(engineText(odd), engineText(createModel()));
});

test("the rate presets set their rings' rates, and the next preset takes them away", () => {
  const model = createModel();
  const ringSet = activeRingSet(model);
  const rated = () =>
    engineText(model)
      .split('\n')
      .filter((line) => / rate=/.test(line))
      .map((line) => line.match(/ rate=(\S+)/)[1]);
  applyDrumPreset(
    model.song,
    ringSet,
    DRUM_PRESETS.find((p) => p.name === 'Triplet hats'),
  );
  assert.deepEqual(rated(), ['3/2']);
  applyDrumPreset(
    model.song,
    ringSet,
    DRUM_PRESETS.find((p) => p.name === 'Half time'),
  );
  assert.deepEqual(rated(), ['1/2', '1/2']);
  applyDrumPreset(
    model.song,
    ringSet,
    DRUM_PRESETS.find((p) => p.name === 'Techno'),
  );
  assert.deepEqual(rated(), []);
  assert.ok(ringSet.rings.every((ring) => !('rate' in ring)));
});

test("the ring step that plays at a song step is counted at the ring's rate", () => {
  // [rate, song steps into the cycle, the ring step playing]
  const cases = [
    [undefined, 0, 0],
    [undefined, 13, 13],
    ['2', 5, 10],
    ['4', 15, 60],
    ['3/2', 1, 1],
    ['3/2', 2, 3],
    ['3/2', 15, 22],
    ['1/2', 7, 3],
    ['1/3', 8, 2],
    ['1/4', 15, 3],
    ['3/4', 5, 3],
    // The last song step of a 16-step cycle at 4/3: ring step 20 of the 22 that start in it.
    ['4/3', 15, 20],
    ['2/3', 16, 10],
  ];
  for (const [rate, songStep, want] of cases) {
    const ring = {};
    setRingRate(ring, rate);
    assert.equal(ringStepPlaying(ring, songStep), want, `rate ${rate} at song step ${songStep}`);
  }
});
