// The page draws the rings and writes its clips by its own copy of the engine's step rules (which
// steps a ring plays, how loud, when). Here the engine's renderer (rotanova-render, given in
// ROTANOVA_RENDER) plays the engine documents the page writes for a table of ring sets, and what
// it plays is compared with the page's ring hits and clip notes.
import { describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import { mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import {
  activePattern,
  createModel,
  euclidLayout,
  euclidOf,
  heardRings,
  hitVelocity,
  ringHitAt,
} from '../../src/model/index.js';
import { engineText } from '../../src/glue/engine-text.js';
import { clipNotes } from '../../src/clip-writer/clip-notes.js';

const RENDER = process.env.ROTANOVA_RENDER;
const skip = RENDER ? false : 'ROTANOVA_RENDER is not set: build rotanova-render and run this test through CTest';

// 120 BPM at 48000 Hz: a step (a sixteenth) is 6000 frames, a clip tick (96 per beat) 250.
const FRAMES_PER_STEP = 6000;
const FRAMES_PER_TICK = 250;
const STEP_TICKS = 24;

// The note-ons the engine plays for a document over `steps` steps from the start of the timeline,
// each with its time in clip ticks (not rounded).
function engineNoteOns(text, steps) {
  const dir = mkdtempSync(join(tmpdir(), 'rotanova-ring-parity-'));
  try {
    const file = join(dir, 'engine.txt');
    const events = join(dir, 'events.txt');
    writeFileSync(file, text);
    const args = ['--engine', file, '--bars', String(steps / 16), '--seed', '7', '--events', events];
    const run = spawnSync(RENDER, args, { encoding: 'utf8' });
    assert.equal(run.status, 0, `rotanova-render failed: ${run.stderr}`);
    // One event a line: frame, status, note, velocity.
    return readFileSync(events, 'utf8')
      .split('\n')
      .filter(Boolean)
      .map((line) => line.trim().split(/\s+/).map(Number))
      .filter(([, status, , velocity]) => (status & 0xf0) === 0x90 && velocity > 0)
      .map(([frame, status, note, velocity]) => ({ frame, tick: frame / FRAMES_PER_TICK, status, note, velocity }));
  } finally {
    rmSync(dir, { recursive: true, force: true });
  }
}

const ringSetOf = (model) => euclidOf(model.song, activePattern(model));
const cycleOf = (model) => euclidLayout(activePattern(model), ringSetOf(model));

// Drum rings by kit label; every ring not named has no hits.
function drums(rings, set = {}) {
  const model = createModel();
  const ringSet = ringSetOf(model);
  const noteOf = Object.fromEntries(model.song.pads.map((pad) => [pad.label, pad.note]));
  for (const ring of ringSet.rings) ring.hits = 0;
  for (const [label, fields] of Object.entries(rings)) {
    const ring = ringSet.rings.find((r) => r.note === noteOf[label]);
    delete ring.fromPattern;
    Object.assign(ring, fields);
  }
  Object.assign(ringSet, set);
  return model;
}

// Melodic rings by position (degrees 0..n of the scale); every ring not given has no hits.
function melodic(song, rings, set = {}) {
  const model = createModel();
  Object.assign(model.song, { kind: 'melodic' }, song);
  const ringSet = ringSetOf(model);
  ringSet.rings.forEach((ring, i) => {
    ring.hits = 0;
    if (!rings[i]) return;
    delete ring.fromPattern;
    Object.assign(ring, rings[i]);
  });
  Object.assign(ringSet, set);
  return model;
}

const CASES = [
  { name: 'the default groove', model: () => createModel() },
  {
    name: 'lengths and rotations, a muted ring',
    model: () =>
      drums({
        Kick: { hits: 5, steps: 13, rotation: 3 },
        Snare: { hits: 3, steps: 7, rotation: 6 },
        'Closed Hat': { hits: 11, steps: 16, rotation: 15 },
        Ride: { hits: 7, steps: 64, rotation: 10 },
        Clap: { hits: 2, steps: 2, rotation: 1 },
        'Open Hat': { hits: 9, steps: 9, muted: true },
        Rim: { hits: 16, steps: 16 },
      }),
  },
  {
    name: 'a fixed step list, two soloed rings, no ring a bar long',
    model: () =>
      drums({
        Kick: { hits: 5, steps: 12, soloed: true },
        Snare: {
          hits: 4,
          steps: 8,
          rotation: 2,
          played: [true, false, false, true, false, true, true, false],
          soloed: true,
        },
        'Closed Hat': { hits: 8, steps: 10 },
      }),
  },
  {
    name: 'shared and own length sequences over banks',
    model: () =>
      drums(
        {
          Kick: { hits: 4, steps: 16 },
          Snare: { hits: 5, steps: 12, rotation: 2 },
          'Closed Hat': { hits: 7, steps: 24, rotation: 1 },
          Clap: { hits: 4, steps: 8, played: [true, false, false, true, false, true, true, false] },
          Ride: { hits: 3, steps: 16, rotation: 1, manual: true, banks: 1, lengthSeq: [3, 0, 0, 0, 7] },
        },
        { banks: 2, lengthSeq: [0, 0, 0, 8, 0, 0, 5, 0, 0, 0, 0, 0, 0, 0, 0, 0, 12, 0, 0, 0, 0, 0, 16] },
      ),
  },
  {
    name: 'swing and nudge',
    model: () =>
      drums(
        {
          Kick: { hits: 4, steps: 16, nudge: -0.5 },
          Snare: { hits: 5, steps: 16, rotation: 1, nudge: -0.35 },
          'Closed Hat': { hits: 16, steps: 16, nudge: 0.1 },
          Ride: { hits: 7, steps: 15, nudge: 0.45 },
          Clap: { hits: 3, steps: 16, rotation: 15 },
        },
        { swing: 0.35 },
      ),
  },
  {
    name: 'ratchets',
    model: () =>
      drums(
        {
          Kick: { hits: 4, steps: 16, ratchet: 2 },
          Snare: { hits: 3, steps: 8, ratchet: 3, nudge: 0.2 },
          'Closed Hat': { hits: 5, steps: 16, rotation: 3, ratchet: 4, accent: 0.4 },
        },
        { swing: 0.25 },
      ),
  },
  {
    name: 'velocity, accent and chance',
    model: () =>
      drums({
        Kick: { hits: 16, steps: 16, velocity: 0.6, accent: 0.5 },
        Snare: { hits: 7, steps: 16, velocity: 0.33, accent: 0 },
        'Closed Hat': { hits: 5, steps: 16, velocity: 0, accent: 0.2 },
        Ride: { hits: 9, steps: 16, velocity: 1, accent: 1 },
        Clap: { hits: 8, steps: 16, chance: 0 },
        Rim: { hits: 3, steps: 16, chance: 1, velocity: 0.77, accent: 0.13 },
      }),
  },
  {
    name: 'melodic rings over two bars in A minor pentatonic',
    model: () =>
      melodic({ root: 9, scale: 5, octave: -1, melodyBars: 2 }, [
        { hits: 5, steps: 16, rotation: 2 },
        null,
        { hits: 7, steps: 12, length: 3, velocity: 0.8 },
        { hits: 3, steps: 32, rotation: 5, accent: 0.6 },
        null,
        { hits: 2, steps: 16, nudge: 0.3, ratchet: 2 },
      ]),
  },
  {
    name: 'velocity and accent ranges, chance and humanize',
    random: true,
    model: () =>
      drums(
        {
          Kick: { hits: 8, steps: 16, velocity: 0.3, velocityTo: 0.9, chance: 0.5 },
          Snare: { hits: 7, steps: 16, accent: 0.1, accentTo: 0.6, humanize: 0.1 },
          'Closed Hat': {
            hits: 9,
            steps: 16,
            rotation: 1,
            velocity: 0.9,
            velocityTo: 0.4,
            accent: 0.5,
            accentTo: 0.2,
            ratchet: 2,
          },
          Ride: { hits: 11, steps: 16, chance: 0.75, humanize: 0.2, nudge: 0.1 },
        },
        { swing: 0.2 },
      ),
  },
];

// The same rings with every timing and chance setting that moves or drops a hit taken out, so
// that each note the engine plays starts on the step of its hit.
function onTheSteps(model) {
  const copy = structuredClone(model);
  const ringSet = ringSetOf(copy);
  ringSet.swing = 0;
  for (const ring of ringSet.rings) {
    Object.assign(ring, { nudge: 0, humanize: 0, ratchet: 1, chance: 1, octave: 0 });
    delete ring.velocityTo;
    delete ring.accentTo;
  }
  return copy;
}

describe("the engine plays the page's ring hits and clip notes", { skip }, () => {
  test('ring hits: each heard ring sounds on the steps where the page has its hits', () => {
    for (const c of CASES) {
      const model = onTheSteps(c.model());
      const ringSet = ringSetOf(model);
      const { steps, stepsPerBar } = cycleOf(model);
      const rings = heardRings(ringSet);
      assert.equal(new Set(rings.map((r) => r.note)).size, rings.length, `${c.name}: one note a ring`);
      const page = [];
      for (let s = 0; s < 2 * steps; s++) {
        for (const ring of rings) if (ringHitAt(ringSet, ring, s % steps, stepsPerBar)) page.push(`${s} ${ring.note}`);
      }
      const ons = engineNoteOns(engineText(model), 2 * steps);
      assert.ok(
        ons.every((e) => e.frame % FRAMES_PER_STEP === 0),
        `${c.name}: notes start on steps`,
      );
      const engine = ons.map((e) => `${e.frame / FRAMES_PER_STEP} ${e.note}`);
      const order = (a, b) => a.localeCompare(b);
      assert.deepEqual(engine.sort(order), page.sort(order), c.name);
      assert.ok(page.length > 0, `${c.name}: the rings play`);
    }
  });

  test('clip notes: the clip holds the notes the engine plays in one cycle, at their ticks and velocities', () => {
    for (const c of CASES.filter((c) => !c.random)) {
      const model = c.model();
      const cycleTicks = cycleOf(model).steps * STEP_TICKS;
      const clip = clipNotes(model, { random: () => 0 });
      assert.equal(clip.ticks, cycleTicks, `${c.name}: clip length`);
      // The second and third cycles: what the first plays early (a negative nudge) has no cycle before it.
      const ons = engineNoteOns(engineText(model), (4 * cycleTicks) / STEP_TICKS).filter((e) => {
        const tick = Math.round(e.tick);
        return tick >= cycleTicks && tick < 3 * cycleTicks;
      });
      const engine = ons.map((e) => [Math.round(e.tick) % cycleTicks, e.note, e.velocity]);
      // A ratchet's repeats that run past the end of the cycle sound at the start of the next one in
      // the engine; the clip holds them past its end (its file puts them on its last tick).
      const page = clip.notes.map((n) => [n.tick % cycleTicks, n.note, n.velocity]);
      const order = (a, b) => a[0] - b[0] || a[1] - b[1] || a[2] - b[2];
      assert.deepEqual(engine.sort(order), [...page, ...page].sort(order), c.name);
      assert.ok(
        ons.every((e) => e.status === 0x90 + model.song.channel - 1),
        `${c.name}: channel`,
      );
    }
  });

  test('clip notes with random settings: every note the engine plays is one the clip could hold', () => {
    for (const c of CASES.filter((c) => c.random)) {
      const model = c.model();
      const ringSet = ringSetOf(model);
      const cycleTicks = cycleOf(model).steps * STEP_TICKS;
      // Where the notes fall with no chance against them and no humanize.
      const grid = structuredClone(model);
      for (const ring of ringSetOf(grid).rings) Object.assign(ring, { chance: 1, humanize: 0 });
      const places = clipNotes(grid, { random: () => 0 }).notes;
      // The softest and loudest hit of each ring: the ends of its ranges, on and off the beat.
      const ends = [0, 1 - 1e-9];
      const loudness = new Map();
      for (const ring of heardRings(ringSet)) {
        const all = [];
        for (const step of [0, 1])
          for (const a of ends)
            for (const b of ends)
              all.push(
                hitVelocity(
                  ring,
                  step,
                  (
                    (draws) => () =>
                      draws.shift()
                  )([a, b]),
                ),
              );
        loudness.set(ring.note, { ring, low: Math.min(...all), high: Math.max(...all) });
      }
      const cycles = 4;
      const ons = engineNoteOns(engineText(model), ((cycles + 2) * cycleTicks) / STEP_TICKS).filter(
        (e) => e.tick >= cycleTicks && e.tick < (cycles + 1) * cycleTicks,
      );
      const used = new Set();
      for (const on of ons) {
        const { ring, low, high } = loudness.get(on.note) ?? assert.fail(`${c.name}: note ${on.note} is no ring's`);
        const reach = STEP_TICKS * Number(ring.humanize) + 0.51;
        const distance = (place) => {
          const d = Math.abs(((on.tick - place.tick) % cycleTicks) + cycleTicks) % cycleTicks;
          return Math.min(d, cycleTicks - d);
        };
        const cycle = Math.floor(Math.round(on.tick) / cycleTicks);
        const place = places
          .map((p, i) => ({ p, key: `${cycle} ${i}` }))
          .filter(({ p, key }) => p.note === on.note && !used.has(key) && distance(p) <= reach)
          .sort((x, y) => distance(x.p) - distance(y.p))[0];
        assert.ok(place, `${c.name}: note ${on.note} at tick ${on.tick} is in the clip`);
        used.add(place.key);
        assert.ok(
          on.velocity >= low && on.velocity <= high,
          `${c.name}: note ${on.note} velocity ${on.velocity} in ${low}..${high}`,
        );
      }
      // Chance keeps some of the kick's and the ride's hits and drops others.
      for (const note of [36, 51]) {
        const played = ons.filter((e) => e.note === note).length;
        const possible = cycles * places.filter((p) => p.note === note).length;
        assert.ok(played > 0 && played < possible, `${c.name}: note ${note} played ${played} of ${possible}`);
      }
    }
  });
});
