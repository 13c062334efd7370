import { test } from 'node:test';
import assert from 'node:assert/strict';
import {
  applyMelodyGenerator,
  applyMelodyPreset,
  fitMelodyDraft,
  keyPool,
  melodyNotes,
  newMelodyDraft,
} from '../../src/melody/melody-generator.js';
import { MELODY_PRESETS } from '../../src/melody/melody-presets.js';

const C_MAJOR = { root: 0, scale: 0, octave: 0 };
const onsOf = (events) => events.filter((e) => e.status === 0x90);
const offsOf = (events) => events.filter((e) => e.status === 0x80);

test('seeds are taken modulo 2^32', () => {
  const pool = [48, 50, 52, 53, 55, 57, 59, 60, 62, 64, 65, 67];
  const notes = (seed) => melodyNotes({ motion: 'random', seed }, 24, pool);
  assert.deepEqual(notes(2 ** 32 + 1), notes(1));
  assert.deepEqual(notes(-1), notes(4294967295));
  assert.notDeepEqual(notes(1), notes(2));
});

test('the default draft in C major plays the five notes the engine plays', () => {
  const draft = newMelodyDraft(C_MAJOR, 16);
  assert.deepEqual(draft, {
    steps: 16,
    pulses: 5,
    rotation: 0,
    low: 60,
    high: 72,
    motion: 'walk',
    seed: 1,
    noteSteps: 1,
    evolve: false,
  });
  const pattern = applyMelodyGenerator({ loopStart: 0, loopLen: 384, events: [] }, draft, keyPool(C_MAJOR, 60, 72));
  const ons = onsOf(pattern.events);
  assert.deepEqual(
    ons.map((e) => e.tick / 24),
    [0, 4, 7, 10, 13],
  );
  assert.deepEqual(
    ons.map((e) => e.note),
    [69, 65, 67, 71, 72],
  );
  assert.deepEqual(
    ons.map((e) => e.velocity),
    [86, 105, 92, 108, 103],
  );
  // One step less one tick, each off right after its own on.
  assert.deepEqual(
    offsOf(pattern.events).map((e) => e.tick),
    ons.map((e) => e.tick + 23),
  );
  assert.equal(pattern.generator.seed, 1);
  assert.notEqual(pattern.generator, draft);
});

test('the note pool is the key between low and high', () => {
  const cases = [
    { song: C_MAJOR, low: 60, high: 72, pool: [60, 62, 64, 65, 67, 69, 71, 72] },
    { song: { root: 9, scale: 5, octave: 0 }, low: 57, high: 69, pool: [57, 60, 62, 64, 67, 69] }, // A minor pentatonic
    { song: { root: 2, scale: 0, octave: 0 }, low: 60, high: 64, pool: [61, 62, 64] }, // D major: C# D E
    { song: C_MAJOR, low: 73, high: 60, pool: [] },
    { song: C_MAJOR, low: 125, high: 200, pool: [125, 127] },
  ];
  for (const { song, low, high, pool } of cases) assert.deepEqual(keyPool(song, low, high), pool, `${low}..${high}`);
});

test('motions pick pool positions by their rule', () => {
  const eight = [60, 62, 64, 65, 67, 69, 71, 72];
  const cases = [
    { name: 'empty pool: every note 60', motion: 'walk', pool: [], count: 4, expect: [60, 60, 60, 60] },
    {
      name: 'up wraps to the bottom on the ninth note',
      motion: 'up',
      pool: eight,
      count: 11,
      expect: [...eight, 60, 62, 64],
    },
    { name: 'down wraps to the top', motion: 'down', pool: [60, 62, 64], count: 5, expect: [64, 62, 60, 64, 62] },
    { name: 'a one-note pool', motion: 'chord', pool: [67], count: 3, expect: [67, 67, 67] },
  ];
  for (const { name, motion, pool, count, expect } of cases) {
    assert.deepEqual(melodyNotes({ motion, seed: 1 }, count, pool), expect, name);
  }
});

test('walk moves at most two places and chord keeps to chord positions', () => {
  const pool = [48, 50, 52, 53, 55, 57, 59, 60, 62, 64, 65, 67];
  for (const seed of [1, 2, 99, 4294967295]) {
    const walk = melodyNotes({ motion: 'walk', seed }, 200, pool).map((n) => pool.indexOf(n));
    assert.ok(Math.abs(walk[0] - 6) <= 2, 'starts one move from the middle');
    walk.slice(1).forEach((i, k) => assert.ok(Math.abs(i - walk[k]) <= 2 && i >= 0));
    const chord = melodyNotes({ motion: 'chord', seed }, 60, pool).map((n) => pool.indexOf(n));
    chord.forEach((i, k) => {
      const base = [0, 2, 4, 7, 4, 2][k % 6];
      assert.ok(i === base || i === Math.min(11, base + 7), `chord note ${k} at ${i}`);
    });
    // The page writes a motion it does not know as walk, and the plug-in plays that.
    const unknown = melodyNotes({ motion: 'anything', seed }, 50, pool);
    assert.deepEqual(unknown, melodyNotes({ motion: 'walk', seed }, 50, pool), 'unknown motions walk');
  }
});

test('long notes end one tick before the next bar and never pass the loop', () => {
  const draft = { ...newMelodyDraft(C_MAJOR, 64), pulses: 4, noteSteps: 16 };
  const pattern = applyMelodyGenerator({ loopStart: 0, loopLen: 1536 }, draft, keyPool(C_MAJOR, 60, 72));
  assert.deepEqual(
    offsOf(pattern.events).map((e) => e.tick),
    [383, 767, 1151, 1535],
  );
  const late = applyMelodyGenerator(
    { loopStart: 0, loopLen: 384 },
    { ...draft, steps: 16, pulses: 1, rotation: 15, noteSteps: 4 },
    [60],
  );
  assert.deepEqual(
    late.events.map((e) => e.tick),
    [360, 383],
  );
});

test('melody presets scale their hits to the pattern and set the range from degree I', () => {
  const song = { root: 2, scale: 1, octave: -1 }; // D, degree I on note 50
  const byName = Object.fromEntries(MELODY_PRESETS.map((p) => [p.name, p]));
  const cases = [
    {
      preset: 'Bass walk',
      steps: 32,
      expect: { pulses: 8, low: 38, high: 50, motion: 'walk', noteSteps: 3, evolve: false },
    },
    { preset: 'Bass walk', steps: 16, expect: { pulses: 4, low: 38, high: 50 } },
    {
      preset: 'Sparse bells',
      steps: 128,
      expect: { pulses: 24, rotation: 2, low: 62, high: 74, motion: 'random', noteSteps: 4 },
    },
    { preset: 'Evolving', steps: 16, expect: { pulses: 5, rotation: 1, evolve: true } },
    { preset: 'Chord tones', steps: 16, expect: { pulses: 7, low: 50, high: 69, motion: 'chord' } },
  ];
  for (const { preset, steps, expect } of cases) {
    const draft = applyMelodyPreset(song, { ...newMelodyDraft(song, steps), evolve: true }, byName[preset]);
    for (const [key, value] of Object.entries(expect)) assert.equal(draft[key], value, `${preset} ${steps}: ${key}`);
  }
});

test('a stored draft with wrong fields is repaired to fit its pattern', () => {
  const draft = fitMelodyDraft(
    { pulses: 40, rotation: 99, low: 'x', high: 300, motion: 'sideways', seed: -1, noteSteps: 0, evolve: 'yes' },
    32,
    C_MAJOR,
  );
  assert.deepEqual(draft, {
    steps: 32,
    pulses: 32,
    rotation: 31,
    low: 60,
    high: 127,
    motion: 'walk',
    seed: 4294967295,
    noteSteps: 1,
    evolve: false,
  });
});
