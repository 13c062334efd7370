// The page has no rules of its own for what the plug-in plays: its ring hits, velocities, cycle,
// where a ring is in its length sequence, which of its steps plays at its rate and melody notes
// are the generator module's answers to the documents the page writes. A stand-in in front of the
// module records what the page asks and changes the answers; the page's results change with them.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { answerWith, generator } from '../../src/model/generator-module.js';
import {
  euclidLayout,
  euclideanHits,
  hitVelocity,
  newRing,
  ringHitAt,
  ringSetRules,
  ringStepAt,
  ringStepPlaying,
} from '../../src/model/index.js';
import { melodyNotes } from '../../src/melody/melody-generator.js';

// The module behind a stand-in that records every call (with the document text read) and lets
// a test change what a function answers.
function standIn(changes = {}) {
  const module = generator();
  const calls = [];
  let buffer = 0;
  const exports = {};
  for (const [name, real] of Object.entries(module)) {
    if (typeof real !== 'function') {
      exports[name] = real;
      continue;
    }
    exports[name] = (...args) => {
      let answer = real(...args);
      if (name === 'textBuffer') buffer = answer;
      const call = { name, args };
      if (name === 'readDocument')
        call.text = new TextDecoder().decode(new Uint8Array(module.memory.buffer, buffer, args[0]));
      if (changes[name]) answer = changes[name](answer, args, module);
      calls.push(call);
      return answer;
    };
  }
  answerWith(exports);
  return calls;
}

const ringSet = (rings, fields = {}) => ({ rings, selected: 0, swing: 0, banks: 1, lengthSeq: [], ...fields });

test.afterEach(() => answerWith(null));

test("ringHitAt is the module's answer for the ring's document", () => {
  const ring = { ...newRing(38, 3, 8, 2) };
  const set = ringSet([ring], { banks: 2, lengthSeq: [0, 0, 0, 0, 5] });
  const calls = standIn();
  const page = Array.from({ length: 32 }, (_, step) => ringHitAt(set, ring, step, 16));
  const read = calls.find((call) => call.name === 'readDocument');
  assert.match(read.text, /^rotanova 1\n/);
  assert.match(read.text, /\nlengths banks=2 seq=0,0,0,0,5\n/);
  assert.match(read.text, /\nring note=38 hits=3 steps=8 rotation=2 /);
  const asked = calls.filter((call) => call.name === 'ringHitAt');
  assert.deepEqual(
    asked.map((call) => call.args),
    page.map((_, step) => [0, step]),
  );
  standIn({ ringHitAt: (hit) => 1 - hit });
  const flipped = Array.from({ length: 32 }, (_, step) => ringHitAt(set, ring, step, 16));
  assert.deepEqual(
    flipped,
    page.map((hit) => !hit),
  );
});

test("hitVelocity is the module's answer, drawing from the page's source", () => {
  const ring = { ...newRing(36, 4), velocity: 0.2, velocityTo: 1, accent: 0.3 };
  const calls = standIn();
  const draws = [0.25, 0.75];
  assert.equal(
    hitVelocity(ring, 1, () => draws.shift()),
    Math.round(127 * (0.2 + 0.8 * 0.25) * 0.7),
  );
  assert.equal(draws.length, 1, 'one draw: the velocity range');
  assert.deepEqual(calls.find((call) => call.name === 'hitVelocity').args, [0, 1]);
  standIn({ hitVelocity: () => 99 });
  assert.equal(hitVelocity(ring, 1, Math.random), 99);
});

test("ringStepAt and ringStepPlaying are the module's answers for the ring's document", () => {
  const ring = { ...newRing(38, 3, 8, 2), rate: '3/2' };
  const set = ringSet([ring], { banks: 2, lengthSeq: [0, 0, 0, 0, 5] });
  const calls = standIn();
  // From beat 4 (step 16) on the ring plays 5 steps; song step 5 at 3/2 is its step 7.
  assert.deepEqual(ringStepAt(set, ring, 21, 16), { length: 5, index: 0 });
  assert.equal(ringStepPlaying(ring, 5), 7);
  const read = calls.filter((call) => call.name === 'readDocument').map((call) => call.text);
  assert.match(read[0], /\nlengths banks=2 seq=0,0,0,0,5\n/);
  assert.match(read[0], /\nring note=38 hits=3 steps=8 rotation=2 .* rate=3\/2\n/);
  assert.match(read[1], /\nring note=38 hits=3 steps=8 rotation=2 .* rate=3\/2\n/);
  const asked = (name) => calls.filter((call) => call.name === name).map((call) => call.args);
  assert.deepEqual(asked('ringLengthAt'), [[0, 21]]);
  assert.deepEqual(asked('ringIndexAt'), [[0, 21]]);
  assert.deepEqual(asked('ringStepPlaying'), [[0, 5]]);
  standIn({ ringLengthAt: () => 7, ringIndexAt: () => 3, ringStepPlaying: () => 11 });
  assert.deepEqual(ringStepAt(set, ring, 21, 16), { length: 7, index: 3 });
  assert.equal(ringStepPlaying(ring, 5), 11);
});

test("the ring set's rules ask where every ring is of one document", () => {
  const rings = [{ ...newRing(36, 4) }, { ...newRing(38, 3, 8, 2), rate: '2' }];
  const set = ringSet(rings, { lengthSeq: [0, 0, 0, 0, 8] });
  const calls = standIn();
  const rules = ringSetRules({ stepsPerBar: 16 }, set);
  const at = rings.map((ring) => rules.stepAt(ring, rules.stepPlaying(ring, 13)));
  // Song step 13: the first ring's own step 13 before the entry; the second's step 26, 10 into the 8.
  assert.deepEqual(at, [
    { length: 16, index: 13 },
    { length: 8, index: 2 },
  ]);
  assert.equal(calls.filter((call) => call.name === 'readDocument').length, 1);
  assert.deepEqual(
    calls.filter((call) => call.name === 'ringStepPlaying').map((call) => call.args),
    [
      [0, 13],
      [1, 13],
    ],
  );
  assert.deepEqual(
    calls.filter((call) => call.name === 'ringLengthAt').map((call) => call.args),
    [
      [0, 13],
      [1, 26],
    ],
  );
});

test("the layout's cycle is the module's cycle length; the recording stretch is the page's", () => {
  const drums = { loopLen: 384, stepsPerBar: 16 };
  const set = ringSet([{ ...newRing(36, 4, 24) }]);
  const calls = standIn();
  assert.equal(euclidLayout(drums, set).steps, 32);
  assert.ok(calls.some((call) => call.name === 'cycleLength'));
  standIn({ cycleLength: () => 48 });
  assert.deepEqual(euclidLayout(drums, set), {
    stepTicks: 24,
    stepsPerBar: 16,
    stepsPerBeat: 4,
    patternSteps: 16,
    steps: 48,
    bars: 3,
  });
  assert.equal(euclidLayout(drums, set, { banks: 2 }).steps, 128, 'stretched to two banks');
});

test("euclideanHits and melodyNotes are the module's answers", () => {
  standIn({ euclideanHit: (hit, [index]) => (index === 1 ? 1 : 0) });
  assert.deepEqual(euclideanHits(4, 2, 0), [false, true, false, false]);
  const pool = [60, 62, 64, 65, 67];
  const calls = standIn();
  const notes = melodyNotes({ motion: 'random', seed: 7 }, 6, pool);
  assert.match(
    calls.find((call) => call.name === 'readDocument').text,
    / motion=random seed=7 .*pool=60,62,64,65,67\n/,
  );
  assert.deepEqual(calls.find((call) => call.name === 'melodyNotes').args, [7, 6]);
  standIn({
    melodyNotes: (at, [, count], module) => {
      new Int16Array(module.memory.buffer, at, count).forEach((_, k, all) => (all[k] = 100 + k));
      return at;
    },
  });
  assert.deepEqual(melodyNotes({ motion: 'random', seed: 7 }, 6, pool), [100, 101, 102, 103, 104, 105]);
  assert.ok(notes.every((note) => pool.includes(note)));
});
