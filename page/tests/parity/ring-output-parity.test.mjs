// Rings on their own channels and rings that send a controller: the plug-in reads the
// page's engine document as the page meant it, and the page's clip holds the hits the
// engine plays (rotanova-render, given in ROTANOVA_RENDER): each note on its channel,
// each controller value at its tick.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import { mkdtempSync, readFileSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { activePattern, createModel, activeRingSet } from '../../src/model/index.js';
import { engineText } from '../../src/glue/engine-text.js';
import { clipNotes } from '../../src/clip-writer/clip-notes.js';

const RENDER = process.env.ROTANOVA_RENDER;
const skip = RENDER
  ? false
  : 'ROTANOVA_RENDER is not set: build rotanova-render and point ROTANOVA_RENDER at it (CTest does)';

// 120 BPM at 48000 Hz: a tick (96 a quarter note) is 250 frames.
const FRAMES_PER_TICK = 250;

let folder = null;
function run(args) {
  const result = spawnSync(RENDER, args, { encoding: 'utf8' });
  assert.equal(result.status, 0, `rotanova-render failed: ${result.stderr}`);
  return result.stdout;
}

function documentFile(text) {
  folder ??= mkdtempSync(join(tmpdir(), 'rotanova-ring-output-'));
  const file = join(folder, 'engine.txt');
  writeFileSync(file, text);
  return file;
}

function rendered(text, bars) {
  const events = join(folder, 'events.txt');
  run(['--engine', documentFile(text), '--bars', String(bars), '--seed', '3', '--events', events]);
  return readFileSync(events, 'utf8')
    .trim()
    .split('\n')
    .map((line) => line.trim().split(/\s+/).map(Number))
    .map(([frame, status, data1, data2]) => ({ frame, status, data1, data2 }));
}

const ringItems = (text) =>
  text
    .split('\n')
    .filter((line) => line.startsWith('ring '))
    .map((line) =>
      Object.fromEntries(
        line
          .split(' ')
          .slice(1)
          .map((item) => item.split('=')),
      ),
    );

// A drum song on channel 3 without random choices: the kick on channel 10, the snare on
// channel 2, the closed hat sending controller 74 (rest 0, ratchets of two) off the beat
// with swing, the open hat sending controller 7 on channel 16 without a rest.
function song() {
  const model = createModel();
  model.song.channel = 3;
  const ringSet = activeRingSet(model);
  ringSet.swing = 0.25;
  const byNote = (note) => ringSet.rings.find((r) => r.note === note);
  for (const ring of ringSet.rings) ring.hits = 0;
  const set = (note, fields) => {
    const ring = byNote(note);
    delete ring.fromPattern;
    Object.assign(ring, fields);
  };
  set(36, { hits: 4, steps: 16, channel: 10 });
  set(38, { hits: 2, steps: 16, rotation: 4, channel: 2, velocity: 0.75 });
  set(42, { hits: 8, steps: 16, rotation: 1, cc: 74, ccRest: 0, ratchet: 2 });
  set(46, { hits: 3, steps: 8, cc: 7, channel: 16, velocity: 0.5 });
  set(39, { hits: 4, steps: 16, rotation: 2 });
  return model;
}

test("the plug-in reads a ring's channel, controller and rest as the page wrote them", { skip }, () => {
  const text = engineText(song());
  const page = ringItems(text);
  const plugin = ringItems(run(['--print-document', documentFile(text)]));
  assert.equal(plugin.length, page.length);
  page.forEach((items, i) => {
    assert.deepEqual(Object.keys(plugin[i]), Object.keys(items), `ring ${i}: keys`);
    for (const key of ['note', 'channel', 'cc', 'ccRest']) assert.equal(plugin[i][key], items[key], `ring ${i} ${key}`);
  });
  const written = page.filter((items) => 'channel' in items || 'cc' in items);
  assert.deepEqual(
    written.map((r) => [r.note, r.channel, r.cc, r.ccRest]),
    [
      ['36', '10', undefined, undefined],
      ['38', '2', undefined, undefined],
      ['42', undefined, '74', '0'],
      ['46', '16', '7', undefined],
    ],
  );
});

test('the clip holds the notes and controller values the engine plays, each on its channel', { skip }, () => {
  const model = song();
  const clip = clipNotes(model, { random: () => 0.5 });
  assert.equal(clip.ticks, 384);
  const events = rendered(engineText(model), 1);
  const tickOf = (frame) => {
    assert.equal(frame % FRAMES_PER_TICK, 0, `frame ${frame} is not on a tick`);
    return frame / FRAMES_PER_TICK;
  };
  const sorted = (list) => list.map((e) => e.join(' ')).sort();

  const engineNotes = events
    .filter((e) => (e.status & 0xf0) === 0x90)
    .map((e) => [tickOf(e.frame), (e.status & 15) + 1, e.data1, e.data2]);
  const clipNoteList = clip.notes.map((n) => [n.tick, n.channel ?? 3, n.note, n.velocity]);
  assert.deepEqual(sorted(clipNoteList), sorted(engineNotes));
  assert.deepEqual(
    [...new Set(engineNotes.map((n) => n[1]))].sort((a, b) => a - b),
    [2, 3, 10],
  );

  // Values are 1 to 127, the rest of controller 74 is 0: a zero is a rest.
  const control = (e) => (e.status & 0xf0) === 0xb0;
  const engineValues = events
    .filter((e) => control(e) && e.data2 > 0)
    .map((e) => [tickOf(e.frame), (e.status & 15) + 1, e.data1, e.data2]);
  const clipValues = clip.controls.filter((k) => !k.rest).map((k) => [k.tick, k.channel ?? 3, k.controller, k.value]);
  assert.deepEqual(sorted(clipValues), sorted(engineValues));
  assert.equal(engineValues.filter((v) => v[2] === 74).length, 16, 'eight hits of two ratchets');
  assert.equal(engineValues.filter((v) => v[2] === 7 && v[1] === 16).length, 6);

  const engineRests = events.filter((e) => control(e) && e.data2 === 0);
  const clipRests = clip.controls.filter((k) => k.rest);
  assert.equal(clipRests.length, engineRests.length);
  assert.ok(clipRests.every((k) => k.controller === 74 && k.value === 0 && k.channel === undefined));
  assert.ok(engineRests.every((e) => e.status === 0xb2 && e.data1 === 74));
});
