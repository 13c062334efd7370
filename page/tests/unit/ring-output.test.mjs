// A ring's own channel and the controller it sends: kept in the ring object only when not the
// default, written into the engine document and the "ui" document, and into clips.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { activePattern, createModel, activeRingSet, restore, uiState } from '../../src/model/index.js';
import {
  controllerLabel,
  repairRingOutput,
  ringChannel,
  ringController,
  ringOutputBadge,
  ringOutputItems,
  ringRest,
  setRingOutput,
} from '../../src/model/ring-output.js';
import { engineText } from '../../src/glue/engine-text.js';
import { clipNotes } from '../../src/clip-writer/clip-notes.js';
import { midiFileBytes } from '../../src/clip-writer/midi-file.js';
import { readBack } from './clip-midicsv.mjs';

test('stored values the page cannot use leave the ring without the key', () => {
  const cases = [
    [{}, {}],
    [{ channel: 0, cc: -1, ccRest: -1 }, {}],
    [{ channel: 1 }, { channel: 1 }],
    [{ channel: 16 }, { channel: 16 }],
    [{ channel: 17 }, {}],
    [{ channel: -1 }, {}],
    [{ channel: 2.5 }, {}],
    [{ channel: '3' }, {}],
    [{ channel: null }, {}],
    [{ cc: 0 }, { cc: 0 }],
    [{ cc: 119 }, { cc: 119 }],
    [{ cc: 120 }, {}],
    [{ cc: 127 }, {}],
    [{ cc: 'x' }, {}],
    [
      { cc: 74, ccRest: 0 },
      { cc: 74, ccRest: 0 },
    ],
    [
      { cc: 74, ccRest: 127 },
      { cc: 74, ccRest: 127 },
    ],
    [{ cc: 74, ccRest: 128 }, { cc: 74 }],
    [{ cc: 74, ccRest: -2 }, { cc: 74 }],
  ];
  for (const [stored, kept] of cases) {
    const ring = { note: 36, ...stored };
    repairRingOutput(ring);
    assert.deepEqual(ring, { note: 36, ...kept }, JSON.stringify(stored));
  }
});

test('the values a ring plays by, its items and its badge', () => {
  const cases = [
    [{}, [0, -1, -1], [], ''],
    [{ channel: 10 }, [10, -1, -1], ['channel=10'], 'Ch 10'],
    [{ cc: 74 }, [0, 74, -1], ['cc=74'], 'CC 74'],
    [{ cc: 74, ccRest: 0 }, [0, 74, 0], ['cc=74', 'ccRest=0'], 'CC 74'],
    [{ channel: 2, cc: 7, ccRest: 100 }, [2, 7, 100], ['channel=2', 'cc=7', 'ccRest=100'], 'Ch 2 · CC 7'],
    // A rest belongs to a controller ring: a note ring keeps it for later but does not send it.
    [{ ccRest: 64 }, [0, -1, -1], [], ''],
    [{ channel: 20, cc: 200 }, [0, -1, -1], [], ''],
  ];
  for (const [ring, values, items, badge] of cases) {
    const what = JSON.stringify(ring);
    assert.deepEqual([ringChannel(ring), ringController(ring), ringRest(ring)], values, what);
    assert.deepEqual(ringOutputItems(ring), items, what);
    assert.equal(ringOutputBadge(ring), badge, what);
  }
  assert.deepEqual([1, 7, 10, 11, 71, 74, 0, 20, 119].map(controllerLabel), [
    '1 Modulation',
    '7 Volume',
    '10 Pan',
    '11 Expression',
    '71 Resonance',
    '74 Cutoff',
    '0',
    '20',
    '119',
  ]);
  const ring = { channel: 4, cc: 74 };
  setRingOutput(ring, 'channel', 0);
  setRingOutput(ring, 'cc', 11);
  setRingOutput(ring, 'ccRest', 5);
  assert.deepEqual(ring, { cc: 11, ccRest: 5 });
  setRingOutput(ring, 'cc', -1);
  setRingOutput(ring, 'ccRest', 300);
  assert.deepEqual(ring, {});
});

function drumRings(model) {
  return activeRingSet(model);
}

test('the engine document carries the items after played=, and the default document keeps its bytes', () => {
  const fresh = engineText(createModel());
  assert.equal(fresh.length, 3358);
  assert.ok(!/ (channel|cc|ccRest)=/.test(fresh));

  const model = createModel();
  const rings = drumRings(model).rings;
  Object.assign(rings[0], { channel: 10 });
  Object.assign(rings[6], { cc: 74, ccRest: 0 });
  const lines = engineText(model).split('\n');
  assert.match(lines[9], /^ring note=36 .* played= channel=10$/);
  assert.match(lines[15], /^ring note=42 .* played= cc=74 ccRest=0$/);
  assert.equal(engineText(model).length, 3358 + ' channel=10'.length + ' cc=74 ccRest=0'.length);
});

test('the "ui" document carries the fields; older documents restore without them', () => {
  const model = createModel();
  const rings = drumRings(model).rings;
  Object.assign(rings[2], { channel: 2, cc: 1, ccRest: 64 });
  const text = uiState(model);
  const back = createModel();
  assert.equal(restore(back, text), true);
  const restored = drumRings(back).rings;
  assert.deepEqual([restored[2].channel, restored[2].cc, restored[2].ccRest], [2, 1, 64]);
  assert.ok(restored.every((ring, i) => i === 2 || !('channel' in ring || 'cc' in ring || 'ccRest' in ring)));

  // A document saved before rings had the fields, and one whose values the page cannot use.
  const saved = createModel();
  drumRings(saved);
  const older = JSON.parse(uiState(saved));
  older.euclid.drums.rings[0].cc = 120;
  older.euclid.drums.rings[1].channel = 'ten';
  const old = createModel();
  assert.equal(restore(old, JSON.stringify(older)), true);
  assert.equal(engineText(old), engineText(createModel()));
});

test("a clip writes each ring on its channel and a controller ring's hits as control changes", () => {
  const model = createModel();
  model.song.channel = 5;
  const set = drumRings(model);
  for (const ring of set.rings) ring.hits = 0;
  const ring = (note) => {
    const r = set.rings.find((x) => x.note === note);
    delete r.fromPattern;
    return r;
  };
  Object.assign(ring(36), { hits: 2, steps: 16, channel: 10 });
  Object.assign(ring(38), { hits: 1, steps: 16, rotation: 4 });
  Object.assign(ring(42), { hits: 2, steps: 16, rotation: 2, cc: 74, ccRest: 0, ratchet: 2, accent: 0, velocity: 0.5 });
  Object.assign(ring(46), { hits: 1, steps: 16, rotation: 12, cc: 11, channel: 16, chance: 0.5 });
  const clip = clipNotes(model, { random: () => 0.25 });
  assert.deepEqual(
    clip.notes.map((n) => [n.tick, n.note, n.channel]),
    [
      [0, 36, 10],
      [96, 38, undefined],
      [192, 36, 10],
    ],
  );
  assert.deepEqual(
    clip.controls.map((k) => [k.tick, k.controller, k.value, Boolean(k.rest), k.channel]),
    [
      [48, 74, 64, false, undefined],
      [58, 74, 0, true, undefined],
      [60, 74, 64, false, undefined],
      [70, 74, 0, true, undefined],
      [240, 74, 64, false, undefined],
      [250, 74, 0, true, undefined],
      [252, 74, 64, false, undefined],
      [262, 74, 0, true, undefined],
      [288, 11, 127, false, 16],
    ],
  );

  const midi = readBack('channels.mid', midiFileBytes(clip, 'channels', model.song.channel));
  assert.deepEqual(
    midi.notes.map((n) => [n.tick, n.note, n.channel]),
    [
      [0, 36, 9],
      [96, 38, 4],
      [192, 36, 9],
    ],
  );
  assert.deepEqual(
    midi.controls.map((k) => [k.tick, k.channel, k.controller, k.value]),
    [
      [48, 4, 74, 64],
      [58, 4, 74, 0],
      [60, 4, 74, 64],
      [70, 4, 74, 0],
      [240, 4, 74, 64],
      [250, 4, 74, 0],
      [252, 4, 74, 64],
      [262, 4, 74, 0],
      [288, 15, 11, 127],
    ],
  );
});

test('a clip of controller rings alone is still a clip', () => {
  const model = createModel();
  const set = drumRings(model);
  for (const ring of set.rings) ring.hits = 0;
  Object.assign(set.rings[0], { hits: 1, steps: 16, cc: 7, ccRest: 90 });
  delete set.rings[0].fromPattern;
  const clip = clipNotes(model, { random: () => 0.5 });
  assert.equal(clip.notes.length, 0);
  // A rest at the loop's end stays in the file; the value of the first hit too.
  const midi = readBack('controls.mid', midiFileBytes(clip, 'controls', 1));
  assert.deepEqual(
    midi.controls.map((k) => [k.tick, k.controller, k.value]),
    [
      [0, 7, 127],
      [12, 7, 90],
    ],
  );
});
