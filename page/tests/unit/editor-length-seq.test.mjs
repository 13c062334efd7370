import test from 'node:test';
import assert from 'node:assert/strict';
import { ringStepAt, ringHitAt, euclidLayout, barLengthsToSequence, lengthCycle } from '../../src/model/index.js';
import {
  storeSequence,
  setBeat,
  addBank,
  removeBank,
  clearBeats,
  setManual,
  applyChipLength,
  beatOfStep,
  trimSeq,
  lengthInForce,
} from '../../src/editor/length-seq.js';

const ring = (over = {}) => ({
  note: 36,
  hits: 4,
  steps: 16,
  rotation: 0,
  velocity: 1,
  accent: 0.2,
  chance: 1,
  ratchet: 1,
  humanize: 0,
  nudge: 0,
  length: 1,
  octave: 0,
  banks: 1,
  muted: false,
  soloed: false,
  ...over,
});
const set = (rings, over = {}) => ({ rings, selected: 0, swing: 0, lengthSeq: [], banks: 1, ...over });
const drums = { loopStart: 0, loopLen: 384, stepsPerBar: 16 };
const bits = (s) => [...s].map((c) => c === 'x');
const hitsOver = (rs, r, from, to) => {
  let out = '';
  for (let s = from; s < to; s++) out += ringHitAt(rs, r, s, 16) ? 'x' : '.';
  return out;
};

test('a ring follows the shared sequence unless it is Manual or a placeholder', () => {
  const shared = [0, 0, 0, 0, 8]; // from beat 4 (step 16) on: 8 steps long
  const cases = [
    { name: 'plain ring, no sequence', r: ring(), seq: [], step: 21, want: { length: 16, index: 5 } },
    { name: 'plain ring before the entry', r: ring(), seq: shared, step: 13, want: { length: 16, index: 13 } },
    {
      name: 'plain ring after the entry restarts there',
      r: ring(),
      seq: shared,
      step: 21,
      want: { length: 8, index: 5 },
    },
    {
      name: 'the entry holds to the end of the cycle',
      r: ring(),
      seq: shared,
      step: 63,
      want: { length: 8, index: 7 },
    },
    {
      name: 'the cycle starts again after one bank',
      r: ring(),
      seq: shared,
      step: 64 + 21,
      want: { length: 8, index: 5 },
    },
    { name: 'negative steps wrap into the cycle', r: ring(), seq: shared, step: -1, want: { length: 8, index: 7 } },
    {
      name: 'a placeholder ignores the shared sequence',
      r: ring({ fromPattern: true, hits: 0 }),
      seq: shared,
      step: 21,
      want: { length: 16, index: 5 },
    },
    {
      name: 'Manual ring with no sequence of its own',
      r: ring({ manual: true }),
      seq: shared,
      step: 21,
      want: { length: 16, index: 5 },
    },
    {
      name: 'Manual ring with its own sequence',
      r: ring({ manual: true, lengthSeq: [0, 0, 3] }),
      seq: shared,
      step: 8 + 7,
      want: { length: 3, index: 1 },
    },
    {
      name: 'a 5-step ring keeps cycling across bars',
      r: ring({ steps: 5, hits: 2 }),
      seq: [],
      step: 17,
      want: { length: 5, index: 2 },
    },
  ];
  for (const c of cases) {
    const rs = set([c.r], { lengthSeq: c.seq });
    assert.deepEqual(ringStepAt(rs, c.r, c.step, 16), c.want, c.name);
  }
});

test('a 64-step ring of 32 hits with [0 x12, 4] plays its own pattern, then a hit on every step', () => {
  const r = ring({ steps: 64, hits: 32 });
  const rs = set([r], { lengthSeq: [0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 4] });
  assert.equal(hitsOver(rs, r, 0, 48), 'x.'.repeat(24));
  assert.equal(hitsOver(rs, r, 48, 64), 'x'.repeat(16));
  assert.equal(hitsOver(rs, r, 64, 72), 'x.x.x.x.', 'the cycle starts over at step 64');
});

test('a shorter length re-spreads the hits, a longer-than-bar ring scaled to a bar first', () => {
  const cases = [
    // 3 hits of 16 played 8 long: 3 hits over 8
    { r: ring({ hits: 3 }), seq: [8], want: 'x..x..x.' },
    // 12 hits of 32 at 8 steps: round(12 * 16 / 32) = 6 over 8
    { r: ring({ steps: 32, hits: 12 }), seq: [8], want: euclid(8, 6) },
    // rotation carries over
    { r: ring({ hits: 2, rotation: 1 }), seq: [4], want: '.x.x' },
  ];
  for (const c of cases) {
    const rs = set([c.r], { lengthSeq: c.seq });
    assert.equal(hitsOver(rs, c.r, 0, c.want.length), c.want, JSON.stringify(c.seq));
  }
  function euclid(n, h) {
    let s = '';
    for (let d = 0; d < n; d++) s += (d * h) % n < h ? 'x' : '.';
    return s;
  }
});

test("a step list is the pattern at the ring's own length", () => {
  const r = ring({ steps: 4, hits: 1, played: bits('.xx.') });
  const rs = set([r]);
  assert.equal(hitsOver(rs, r, 0, 8), '.xx..xx.');
});

test('two banks with an entry at beat 20 give a 128-step cycle and an 8-bar layout', () => {
  const a = ring();
  const b = ring({ note: 38, hits: 2, rotation: 4 });
  const manual = ring({ note: 42, hits: 8, manual: true, lengthSeq: [] });
  const silent = ring({ note: 39, hits: 0 });
  const rs = set([a, b, manual, silent], { banks: 2, lengthSeq: [...Array(20).fill(0), 12] });
  assert.equal(lengthCycle(rs, a), 32);
  assert.equal(lengthCycle(rs, b), 32);
  assert.equal(lengthCycle(rs, manual), 0);
  assert.deepEqual(euclidLayout(drums, rs), {
    stepTicks: 24,
    stepsPerBar: 16,
    stepsPerBeat: 4,
    patternSteps: 16,
    steps: 128,
    bars: 8,
  });
  assert.deepEqual(ringStepAt(rs, a, 80, 16), { length: 12, index: 0 });
  assert.deepEqual(ringStepAt(rs, a, 127, 16), { length: 12, index: 47 % 12 });
  assert.deepEqual(ringStepAt(rs, a, 128, 16), { length: 16, index: 0 });
});

test('the layout is the longest ring cycle in whole bars, at most 512 steps', () => {
  const cases = [
    { name: 'a lone 5-step ring', rings: [ring({ steps: 5, hits: 2 })], steps: 16, bars: 1 },
    { name: 'no ring with hits', rings: [ring({ hits: 0, steps: 64 })], steps: 16, bars: 1 },
    { name: 'a muted 40-step ring counts', rings: [ring({ steps: 40, hits: 3, muted: true })], steps: 48, bars: 3 },
    {
      name: 'a placeholder with hits spans the pattern',
      rings: [ring({ steps: 64, hits: 3, fromPattern: true })],
      steps: 16,
      bars: 1,
    },
    { name: 'eight banks cap at 512', rings: [ring({ manual: true, banks: 8, lengthSeq: [4] })], steps: 512, bars: 32 },
  ];
  for (const c of cases) {
    const l = euclidLayout(drums, set(c.rings));
    assert.deepEqual([l.steps, l.bars], [c.steps, c.bars], c.name);
  }
  const melodic = euclidLayout({ loopLen: 4 * 384, stepsPerBar: 16 }, set([]));
  assert.deepEqual([melodic.patternSteps, melodic.steps, melodic.bars], [64, 64, 4]);
});

test('while recording the layout covers every bank of the card owner', () => {
  const rs = set([ring()], { banks: 3 });
  assert.equal(euclidLayout(drums, rs).steps, 16);
  const l = euclidLayout(drums, rs, rs);
  assert.deepEqual([l.steps, l.bars], [192, 12]);
  assert.deepEqual(beatOfStep(70, l.steps, rs), { beat: 17, bank: 1 });
  assert.deepEqual(beatOfStep(192 + 5, l.steps, rs), { beat: 1, bank: 0 });
});

test('per-bar lengths become entries on the first beat of each bar that changes length', () => {
  const cases = [
    { lengths: [0, 0, 0, 4], steps: 64, want: [...Array(12).fill(0), 4] },
    { lengths: [8, 8, 16], steps: 16, want: [8, 0, 0, 0, 0, 0, 0, 0, 16] },
    { lengths: [16, 0, 16], steps: 16, want: [] },
    { lengths: [], steps: 16, want: [] },
  ];
  for (const c of cases) assert.deepEqual(barLengthsToSequence(c.lengths, c.steps), c.want, JSON.stringify(c.lengths));
});

test('storing trims trailing zeros and detaches only the rings it changes', () => {
  const played = ring({ hits: 2, played: bits('x.x.'), steps: 4, fromPattern: true });
  const silent = ring({ hits: 0, fromPattern: true });
  const rs = set([played, silent]);
  storeSequence(rs, rs, [4, 0, 8, 0, 0]);
  assert.deepEqual(rs.lengthSeq, [4, 0, 8]);
  assert.ok(!played.fromPattern, 'a ring with hits is detached');
  assert.deepEqual(played.played, bits('x.x.'), 'its rhythm is kept');
  assert.equal(silent.fromPattern, true, 'a ring without hits stays a placeholder');
  assert.deepEqual(trimSeq([0, 0, 0]), []);
  assert.deepEqual(trimSeq([1.4, null, 'x', -2, 300]), [1, 0, 0, 0, 256]);
});

test('setting a beat toggles, except when told not to', () => {
  const rs = set([ring()]);
  setBeat(rs, rs, 5, 8);
  assert.deepEqual(rs.lengthSeq, [0, 0, 0, 0, 0, 8]);
  setBeat(rs, rs, 2, 4);
  setBeat(rs, rs, 5, 8);
  assert.deepEqual(rs.lengthSeq, [0, 0, 4], 'the same length again empties the beat and the tail is trimmed');
  setBeat(rs, rs, 2, 4, false);
  setBeat(rs, rs, 2, 4, false);
  assert.deepEqual(rs.lengthSeq, [0, 0, 4], 'a recorded chip never empties a beat');
});

test('a length chip changes the rings not on Manual, keeping at least one hit', () => {
  const a = ring({ hits: 3, steps: 8, rotation: 7 });
  const b = ring({ hits: 1, steps: 16, rotation: 9 });
  const empty = ring({ hits: 0, steps: 16 });
  const manual = ring({ hits: 5, steps: 16, manual: true });
  const rs = set([a, b, empty, manual]);
  applyChipLength(rs, 16);
  assert.deepEqual([a.hits, a.steps, a.rotation], [6, 16, 7]);
  applyChipLength(rs, 2);
  assert.deepEqual([b.hits, b.steps, b.rotation], [1, 2, 1]);
  assert.deepEqual([empty.hits, empty.steps], [0, 2]);
  assert.deepEqual([manual.hits, manual.steps], [5, 16], 'a Manual ring keeps its length');
  rs.selected = 3;
  applyChipLength(rs, 4);
  assert.deepEqual([manual.hits, manual.steps], [1, 4], 'a selected Manual ring alone takes the chip');
  assert.equal(a.steps, 2);
});

test('removing the second bank drops its entries, adding it back shows it empty', () => {
  const rs = set([ring()], { banks: 1 });
  assert.equal(addBank(rs, rs), 1, 'the new bank is the one to show');
  setBeat(rs, rs, 3, 8);
  setBeat(rs, rs, 20, 12);
  assert.equal(rs.banks, 2);
  removeBank(rs, rs);
  assert.equal(rs.banks, 1);
  assert.deepEqual(rs.lengthSeq, [0, 0, 0, 8]);
  addBank(rs, rs);
  assert.deepEqual(rs.lengthSeq, [0, 0, 0, 8]);
  assert.deepEqual(lengthInForce(rs.lengthSeq, 20, 16), { length: 8, held: true });
  for (let i = 0; i < 7; i++) addBank(rs, rs);
  assert.equal(rs.banks, 8, 'never more than eight banks');
});

test('clearing empties one bank or all of them', () => {
  const rs = set([ring()], { banks: 2, lengthSeq: [4, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 8, 0, 12] });
  clearBeats(rs, rs, 1);
  assert.deepEqual(rs.lengthSeq, [4]);
  rs.lengthSeq = [0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 8];
  clearBeats(rs, rs, 0);
  assert.equal(rs.lengthSeq.length, 17);
  clearBeats(rs, rs);
  assert.deepEqual(rs.lengthSeq, []);
});

test('Manual starts as a copy of the shared sequence and keeps its own when turned off', () => {
  const r = ring({ fromPattern: true });
  const rs = set([r], { banks: 2, lengthSeq: [0, 4] });
  setManual(rs, r, true);
  assert.deepEqual([r.manual, r.banks, r.lengthSeq], [true, 2, [0, 4]]);
  r.lengthSeq.push(8);
  assert.deepEqual(rs.lengthSeq, [0, 4], "the copy is the ring's own");
  setManual(rs, r, false);
  assert.deepEqual([r.manual, r.lengthSeq], [false, [0, 4, 8]]);
  assert.ok(!r.fromPattern);
});
