import { test } from 'node:test';
import assert from 'node:assert/strict';
import { activePattern, createModel, activeRingSet, hitVelocity, restore, uiState } from '../../src/model/index.js';
import { clipNotes } from '../../src/clip-writer/clip-notes.js';
import { pairNoteEvents } from '../../src/clip-writer/pair-note-events.js';
import { midiFileBytes, sanitizeFileName, variableLength } from '../../src/clip-writer/midi-file.js';
import { exportClip, windowSavedText } from '../../src/clip-writer/export-clip.js';
import { choosePreset } from '../../src/presets/preset-menu.js';
import { DRUM_PRESETS } from '../../src/presets/apply-presets.js';
import { encodeText } from '../../common/ui/window-kit/base64.js';
import { readBack } from './clip-midicsv.mjs';

// A page model whose active ring set is given ring by ring ({ label: fields }); every
// other ring has no hits.
function drums(rings = {}, set = {}) {
  const model = createModel();
  const ringSet = activeRingSet(model);
  const labels = Object.fromEntries(model.song.pads.map((p) => [p.label, p.note]));
  for (const ring of ringSet.rings) ring.hits = 0;
  for (const [label, fields] of Object.entries(rings)) {
    const ring = ringSet.rings.find((r) => r.note === labels[label]);
    delete ring.fromPattern;
    Object.assign(ring, fields);
  }
  Object.assign(ringSet, set);
  return model;
}

function melodic({ view = 'rings', bars = 1, draft = {}, rings = null } = {}) {
  const model = createModel();
  model.song.kind = 'melodic';
  model.song.melodyBars = bars;
  model.view = view;
  const ringSet = activeRingSet(model);
  ringSet.rings.forEach((ring, i) => {
    if (!rings) return;
    if (rings[i]) delete ring.fromPattern;
    Object.assign(ring, rings[i] || { hits: 0 });
  });
  if (view === 'melody')
    model.melodyDraft = {
      steps: 16 * bars,
      pulses: 5,
      rotation: 0,
      low: 60,
      high: 72,
      motion: 'walk',
      seed: 1,
      noteSteps: 1,
      evolve: false,
      ...draft,
    };
  return model;
}

// A random source that plays back the given numbers, then 0.5.
const replay =
  (...values) =>
  () =>
    values.length ? values.shift() : 0.5;

function app(model, random) {
  const posted = [];
  const toasts = [];
  return { model, random, posted, toasts, post: (text) => posted.push(text), toast: (text) => toasts.push(text) };
}

function postedFile(text) {
  const match = /^plugin (dragfile|savefile) ([^|]*)\|(.*)$/s.exec(text);
  assert.ok(match, `posted: ${text.slice(0, 80)}`);
  return { kind: match[1], name: match[2], bytes: Buffer.from(match[3], 'base64') };
}

const hex = (text) => Buffer.from(text.replace(/\s+/g, ''), 'hex');

test('the default drum rings make the 170-byte file "Rotanova Rings 1 bar.mid"', () => {
  const a = app(createModel());
  const result = exportClip('savefile', a);
  assert.equal(result.fileName, 'Rotanova Rings 1 bar.mid');
  const file = postedFile(a.posted[0]);
  assert.deepEqual([file.kind, file.name], ['savefile', 'Rotanova Rings 1 bar.mid']);
  const bytes = file.bytes;
  assert.equal(bytes.length, 170);
  const head = hex('4d546864 00000006 0000 0001 0060 4d54726b 00000094 00ff0314');
  assert.deepEqual(bytes.subarray(0, head.length), head);
  assert.equal(bytes.subarray(head.length, head.length + 20).toString(), 'Rotanova Rings 1 bar');
  const body = hex(
    '00ff5804 04021808 0090247f 00902a7f 0c802440 00802a40 24902a66 0c802a40 2490247f 0090267f 00902a7f',
  );
  assert.deepEqual(bytes.subarray(46, 46 + body.length), body);
  assert.deepEqual(bytes.subarray(166), hex('24ff2f00'));

  const midi = readBack(file.name, bytes);
  assert.deepEqual(
    [midi.format, midi.tracks, midi.division, midi.title, midi.endTick],
    [0, 1, 96, 'Rotanova Rings 1 bar', 384],
  );
  assert.deepEqual(midi.timeSignature, [4, 2, 24, 8]);
  const expected = [
    ...[0, 96, 192, 288].map((tick) => ({ tick, note: 36, velocity: 127 })),
    ...[96, 288].map((tick) => ({ tick, note: 38, velocity: 127 })),
    ...[0, 2, 4, 6, 8, 10, 12, 14].map((step) => ({ tick: 24 * step, note: 42, velocity: step % 4 ? 102 : 127 })),
  ].map((n) => ({ ...n, length: 12, channel: 0 }));
  assert.deepEqual(
    midi.notes,
    expected.sort((a, b) => a.tick - b.tick || a.note - b.note),
  );
});

test('ring timing and repeats reach the file note by note', () => {
  const cases = [
    {
      name: 'ratchet 3 on step 4: three notes in the step, 6 ticks each',
      model: drums({ Kick: { hits: 1, steps: 16, rotation: 4, ratchet: 3 } }),
      notes: [96, 104, 112].map((tick) => ({ tick, length: 6, note: 36, velocity: 127 })),
    },
    {
      name: 'nudge −0.5 on step 0: the hit moves to the end of the loop',
      model: drums({ Kick: { hits: 1, steps: 16, nudge: -0.5 } }),
      notes: [{ tick: 372, length: 11, note: 36, velocity: 127 }],
    },
    {
      name: 'swing 0.5 delays odd steps by 12 ticks, even steps stay',
      model: drums({ Rim: { hits: 4, steps: 4, accent: 0 } }, { swing: 0.5 }),
      notes: [0, 36, 48, 84, 96, 132, 144, 180, 192, 228, 240, 276, 288, 324, 336, 372].map((tick) => ({
        tick,
        length: tick === 372 ? 11 : 12,
        note: 37,
        velocity: 127,
      })),
    },
    {
      name: 'a melodic ring holds its length in steps, cut at the loop end',
      model: melodic({ rings: [{ hits: 2, steps: 16, rotation: 8, length: 16, velocity: 0.5 }] }), // steps 8 and 0: beats
      notes: [
        { tick: 0, length: 383, note: 60, velocity: 64 },
        { tick: 192, length: 191, note: 60, velocity: 64 },
      ],
    },
    {
      name: 'octave jumps lift a melodic note by 12',
      model: melodic({
        rings: [
          { hits: 1, steps: 16, octave: 1 },
          { hits: 1, steps: 16, rotation: 2, octave: 0 },
        ],
      }),
      notes: [
        { tick: 0, length: 23, note: 72, velocity: 127 },
        { tick: 48, length: 23, note: 62, velocity: 102 },
      ],
    },
    {
      name: 'a five-step ring keeps cycling across the bar line',
      model: drums({ Snare: { hits: 1, steps: 5, rotation: 0 } }),
      notes: [0, 5, 10, 15].map((step) => ({ tick: 24 * step, length: 12, note: 38, velocity: step % 4 ? 102 : 127 })),
    },
  ];
  for (const { name, model, notes } of cases) {
    const a = app(model, replay());
    const { fileName, bytes } = exportClip('dragfile', a);
    const midi = readBack(fileName, bytes);
    assert.deepEqual(
      midi.notes.map(({ channel, ...n }) => n),
      notes,
      name,
    );
  }
});

test('chance is decided once per export, and muted rings stay out', () => {
  const model = drums({ Kick: { hits: 4, steps: 16, chance: 0.5 }, Snare: { hits: 4, steps: 16, muted: true } });
  // One draw per kick: 0.2 and 0.4 play, 0.5 and 0.9 do not.
  const clip = clipNotes(model, { random: replay(0.2, 0.5, 0.9, 0.4) });
  assert.deepEqual(
    clip.notes.map((n) => [n.tick, n.note]),
    [
      [0, 36],
      [288, 36],
    ],
  );
  const soloed = drums({ Kick: { hits: 1, steps: 16 }, Snare: { hits: 1, steps: 16, soloed: true } });
  assert.deepEqual(
    clipNotes(soloed).notes.map((n) => n.note),
    [38],
  );
});

test('hit velocity: the beat plays full, off-beat steps lose the accent, ranges draw', () => {
  const cases = [
    { ring: { velocity: 1, accent: 0.2 }, step: 4, random: [], velocity: 127 },
    { ring: { velocity: 1, accent: 0.2 }, step: 5, random: [], velocity: 102 },
    { ring: { velocity: 0.5, velocityTo: 1, accent: 0 }, step: 0, random: [0.5], velocity: 95 },
    { ring: { velocity: 1, velocityTo: 0.5, accent: 0 }, step: 0, random: [0], velocity: 64 },
    { ring: { velocity: 1, accent: 0.5, accentTo: 0.1 }, step: 3, random: [0.25], velocity: 102 },
    { ring: { velocity: 0, accent: 0.2 }, step: 0, random: [], velocity: 1 },
    { ring: { velocity: 'loud', accent: null }, step: 0, random: [], velocity: 127 },
  ];
  for (const { ring, step, random, velocity } of cases) {
    assert.equal(hitVelocity(ring, step, replay(...random)), velocity, JSON.stringify(ring) + ' step ' + step);
  }
});

test('the melody tab writes the seeded melody', () => {
  const cases = [
    {
      name: 'the default draft in C major',
      model: melodic({ view: 'melody' }),
      file: 'Rotanova Melody 1 bar.mid',
      notes: [
        [0, 69, 86, 23],
        [96, 65, 105, 23],
        [168, 67, 92, 23],
        [240, 71, 108, 23],
        [312, 72, 103, 23],
      ],
    },
    {
      name: 'whole-bar notes over 4 bars end one tick before each bar',
      model: melodic({ view: 'melody', bars: 4, draft: { pulses: 4, noteSteps: 16, motion: 'up' } }),
      file: 'Rotanova Melody 4 bars.mid',
      notes: [
        [0, 60],
        [384, 62],
        [768, 64],
        [1152, 65],
      ].map(([t, n]) => [t, n, null, 383]),
    },
  ];
  for (const { name, model, file, notes } of cases) {
    const a = app(model);
    const { fileName, bytes } = exportClip('savefile', a);
    assert.equal(fileName, file, name);
    const midi = readBack(fileName, bytes);
    assert.deepEqual(
      midi.notes.map((n) => [n.tick, n.note, notes[0][2] === null ? null : n.velocity, n.length]),
      notes,
      name,
    );
  }
});

test('file names follow the preset shown, the tab and the bars', () => {
  const withPreset = (name) => {
    const model = createModel();
    const a = { model, toast() {}, commit() {}, render() {}, showBank() {} };
    choosePreset(
      a,
      'rings:drums',
      DRUM_PRESETS.findIndex((p) => p.name === name),
    );
    return model;
  };
  const cases = [
    { model: withPreset('Drum & bass'), file: 'Rotanova Drum - bass 1 bar.mid' },
    { model: withPreset('Four on the Floor'), file: 'Rotanova Four on the Floor 4 bars.mid' },
    { model: withPreset('Tresillo · Clave'), file: 'Rotanova Tresillo · Clave 4 bars.mid' },
    { model: melodic({ view: 'melody', bars: 2 }), file: 'Rotanova Melody 2 bars.mid' },
    {
      model: Object.assign(melodic({ view: 'melody', bars: 8 }), { presetAt: { melody: 6 } }),
      file: 'Rotanova Bass walk 8 bars.mid',
    },
    { model: melodic(), file: 'Rotanova Rings 1 bar.mid' },
    { model: Object.assign(createModel(), { presetAt: { 'rings:drums': 99 } }), file: 'Rotanova Rings 1 bar.mid' },
  ];
  for (const { model, file } of cases) {
    const a = app(model);
    const { fileName, bytes } = exportClip('savefile', a);
    assert.equal(fileName, file);
    assert.equal(postedFile(a.posted[0]).name, file);
    assert.equal(readBack(fileName, bytes).title, file.slice(0, -4), 'the track name is the file name without .mid');
  }
});

test('the channel goes on every note', () => {
  const model = createModel();
  model.song.channel = 10;
  const { fileName, bytes } = exportClip('dragfile', app(model));
  const midi = readBack(fileName, bytes);
  assert.equal(midi.notes.length, 14);
  assert.ok(midi.events.every((e) => e.channel === 9));
});

test('no hits: a toast and nothing posted', () => {
  for (const model of [drums(), melodic({ rings: [{ hits: 0 }] }), melodic({ view: 'melody', draft: { pulses: 0 } })]) {
    const a = app(model);
    assert.equal(exportClip('savefile', a), null);
    assert.deepEqual(a.posted, []);
    assert.deepEqual(a.toasts, ['No hits to write: give a ring some hits first']);
  }
});

test('note events pair last in, first out per key; open notes snap to a step', () => {
  const on = (tick, note, velocity = 100, channel = 0) => ({ tick, status: 0x90 | channel, note, velocity });
  const off = (tick, note, channel = 0) => ({ tick, status: 0x80 | channel, note, velocity: 0 });
  const cases = [
    { name: 'simple', events: [on(0, 60), off(10, 60)], pairs: [[60, 0, 0, 10, true]] },
    { name: 'unsorted input is ordered by tick', events: [off(30, 60), on(0, 60)], pairs: [[60, 0, 0, 30, true]] },
    {
      name: 'nested on one key: the later on closes first',
      events: [on(0, 60), on(5, 60), off(8, 60), off(20, 60)],
      pairs: [
        [60, 0, 5, 8, true],
        [60, 0, 0, 20, true],
      ],
    },
    {
      name: 'velocity 0 closes, a stray off is ignored',
      events: [off(0, 61), on(2, 61), on(4, 61, 0)],
      pairs: [[61, 0, 2, 4, true]],
    },
    {
      name: 'channels are separate keys',
      events: [on(0, 60, 90, 1), on(1, 60), off(3, 60, 1)],
      pairs: [
        [60, 1, 0, 3, true],
        [60, 0, 1, 25, false],
      ],
    },
    {
      name: 'open notes: keys in opening order, each stack from the bottom',
      events: [on(0, 64), on(1, 62), on(2, 64)],
      pairs: [
        [64, 0, 0, 24, false],
        [64, 0, 2, 26, false],
        [62, 0, 1, 25, false],
      ],
    },
  ];
  for (const { name, events, pairs } of cases) {
    assert.deepEqual(
      pairNoteEvents(events).map((p) => [p.note, p.channel, p.rawStart, p.rawEnd, p.offEv !== null]),
      pairs,
      name,
    );
  }
  const [pair] = pairNoteEvents([on(0, 60, 77), off(9, 60)]);
  assert.deepEqual([pair.vel, pair.manual, pair.onEv.tick, pair.offEv.tick], [77, false, 0, 9]);
});

test('the file writer orders, clamps and encodes', () => {
  assert.deepEqual([0, 127, 128, 383, 16383, 16384].map(variableLength), [
    [0],
    [0x7f],
    [0x81, 0],
    [0x82, 0x7f],
    [0xff, 0x7f],
    [0x81, 0x80, 0],
  ]);
  const clip = {
    ticks: 200,
    notes: [
      { tick: 0, length: 24, note: 60, velocity: 200 }, // velocity clamped to 127
      { tick: 24, length: 24, note: 60, velocity: 0 }, // starts where the first ends: off first; velocity 1
      { tick: 190, length: 50, note: 130, velocity: 64 }, // cut at the clip end; note clamped to 127
      { tick: 500, length: 0, note: 50, velocity: 64 }, // moved to the last tick, at least one tick long
    ],
  };
  const midi = readBack('order.mid', midiFileBytes(clip, 'Ünïcode name', 16));
  assert.equal(midi.title, 'Ünïcode name');
  assert.equal(midi.endTick, 200);
  assert.deepEqual(
    midi.events.slice(0, 4).map((e) => [e.tick, e.on, e.velocity]),
    [
      [0, true, 127],
      [24, false, 64],
      [24, true, 1],
      [48, false, 64],
    ],
  );
  assert.deepEqual(
    midi.notes.map((n) => [n.tick, n.length, n.note, n.channel]),
    [
      [0, 24, 60, 15],
      [24, 24, 60, 15],
      [190, 10, 127, 15],
      [199, 1, 50, 15],
    ],
  );
  // A long name and a long clip: the lengths spill into more bytes.
  const long = readBack(
    'long.mid',
    midiFileBytes({ ticks: 49152, notes: [{ tick: 20000, length: 24, note: 40, velocity: 90 }] }, 'x'.repeat(200)),
  );
  assert.deepEqual([long.title.length, long.endTick, long.notes[0].tick], [200, 49152, 20000]);
});

test('file names lose the characters Windows refuses, and "&"', () => {
  const cases = [
    ['Drum & bass', 'Drum - bass'],
    ['a\\b/c:d*e?f"g<h>i|j', 'a-b-c-d-e-f-g-h-i-j'],
    ['Tresillo · Clave', 'Tresillo · Clave'],
  ];
  for (const [name, clean] of cases) assert.equal(sanitizeFileName(name), clean);
});

test('"windowSaved" says where the file went, or what went wrong', () => {
  const cases = [
    [
      'C:\\Users\\Ann\\Documents\\Rotanova Clips\\Rotanova Rings 1 bar 2.mid',
      'Saved Rotanova Rings 1 bar 2.mid to Documents/Rotanova Clips: drag it into a clip',
    ],
    [
      '/home/ann/Documents/Rotanova Clips/Rotanova Tresillo · Clave 4 bars.mid',
      'Saved Rotanova Tresillo · Clave 4 bars.mid to Documents/Rotanova Clips: drag it into a clip',
    ],
    ['!Could not save Rotanova Rings 1 bar.mid', 'Could not save Rotanova Rings 1 bar.mid'],
  ];
  for (const [text, toast] of cases) assert.equal(windowSavedText(encodeText(text)), toast);
  assert.equal(windowSavedText('%%% not base64'), null);
  for (const value of [undefined, '', encodeText('')]) assert.equal(windowSavedText(value), null);
});

test('stored rings with nonsense values still export a readable file', () => {
  const model = createModel();
  const stored = JSON.parse(uiState(model));
  stored.euclid.drums = {
    rings: [
      { note: 36, hits: 4, steps: 16 },
      {
        note: 'x',
        hits: 3,
        steps: 'eight',
        rotation: null,
        velocity: NaN,
        accent: 'loud',
        chance: -2,
        ratchet: 99,
        humanize: 'a',
      },
      { note: 38, hits: 70, steps: 0, rotation: -5, nudge: 9, velocityTo: 'x', length: -4 },
      { note: 42, hits: 2, steps: 16, played: [1, 0, 'x', null], lengthSeq: ['4', -1, 'x'], manual: true, banks: 99 },
      null,
      7,
    ],
    selected: 'first',
    swing: 'lots',
  };
  assert.equal(restore(model, JSON.stringify(stored)), true);
  const a = app(model, replay());
  const result = exportClip('savefile', a);
  assert.ok(result, a.toasts.join());
  const midi = readBack(result.fileName, result.bytes);
  assert.ok(midi.notes.length > 0);
  for (const n of midi.notes) {
    assert.ok(
      n.tick >= 0 && n.tick < midi.endTick && n.length >= 1 && n.velocity >= 1 && n.velocity <= 127 && n.note <= 127,
      JSON.stringify(n),
    );
  }
});
