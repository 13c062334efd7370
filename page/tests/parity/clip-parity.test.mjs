// The clip the page writes against what the plug-in plays, end to end: random songs (drum and
// melodic rings with lengths, rotations, rates, fixed step lists, length sequences, swing, nudge,
// ratchets, mutes and solos; melodies of every motion) go through the page's own document writer
// and clip writer, and the engine's renderer (rotanova-render, given in ROTANOVA_RENDER) plays
// the same documents. The page asks the generator module for hits, velocities and melody notes;
// the renderer runs the native build of the same code, so a difference is a fault of the module's
// build, of the documents, or of the clip's own rules (its tick grid and note lengths).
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
  activeRingSet,
  heardRings,
  hitVelocity,
} from '../../src/model/index.js';
import { MOTIONS, melodyDraftOf } from '../../src/melody/melody-generator.js';
import { engineText } from '../../src/glue/engine-text.js';
import { clipNotes } from '../../src/clip-writer/clip-notes.js';
import { RATE_TEXTS, ringRate, setRingRate } from '../../src/model/ring-rate.js';

const RENDER = process.env.ROTANOVA_RENDER;
const skip = RENDER ? false : 'ROTANOVA_RENDER is not set: build rotanova-render and run this test through CTest';

// 120 BPM at 48000 Hz: a step (a sixteenth) is 6000 frames, a clip tick (96 per beat) 250.
const FRAMES_PER_TICK = 250;
const STEP_TICKS = 24;

// The engine's events for a document over `steps` steps: frame, tick (not rounded), status, note, velocity.
function render(text, steps) {
  const dir = mkdtempSync(join(tmpdir(), 'rotanova-clip-parity-'));
  try {
    const file = join(dir, 'engine.txt');
    const events = join(dir, 'events.txt');
    writeFileSync(file, text);
    const args = ['--engine', file, '--bars', String(steps / 16), '--seed', '7', '--events', events];
    const run = spawnSync(RENDER, args, { encoding: 'utf8' });
    assert.equal(run.status, 0, `rotanova-render failed: ${run.stderr}`);
    return readFileSync(events, 'utf8')
      .split('\n')
      .filter(Boolean)
      .map((line) => line.trim().split(/\s+/).map(Number))
      .map(([frame, status, note, velocity]) => ({ frame, tick: frame / FRAMES_PER_TICK, status, note, velocity }));
  } finally {
    rmSync(dir, { recursive: true, force: true });
  }
}

const isOn = (e) => (e.status & 0xf0) === 0x90 && e.velocity > 0;
const isOff = (e) => (e.status & 0xf0) === 0x80 || ((e.status & 0xf0) === 0x90 && e.velocity === 0);

// A small seeded generator for the test's choices (not the page's or the engine's).
function chooser(seed) {
  let state = seed >>> 0;
  const next = () => {
    state = (Math.imul(state, 1664525) + 1013904223) >>> 0;
    return state / 2 ** 32;
  };
  const int = (low, high) => low + Math.floor(next() * (high - low + 1));
  return { next, int, chance: (p) => next() < p, pick: (list) => list[int(0, list.length - 1)] };
}

const ringSetOf = (model) => activeRingSet(model);
const cycleOf = (model) => euclidLayout(activePattern(model), ringSetOf(model)).steps;

// A random song of rings without random choices of the engine's own (chance, humanize, ranges,
// octave jumps): every note it plays is a clip note at its tick.
function randomRings(seed) {
  const c = chooser(seed);
  const model = createModel();
  model.song.kind = c.chance(0.4) ? 'melodic' : 'drums';
  model.song.channel = c.int(1, 16);
  if (model.song.kind === 'melodic') Object.assign(model.song, { root: c.int(0, 11), scale: c.int(0, 9) });
  const ringSet = ringSetOf(model);
  for (const ring of ringSet.rings) ring.hits = 0;
  const sounding = c.int(1, Math.min(6, ringSet.rings.length));
  for (const ring of ringSet.rings.slice(0, sounding)) {
    delete ring.fromPattern;
    const steps = c.pick([16, 16, 8, 12, 5, 24, 32, 7]);
    Object.assign(ring, {
      steps,
      hits: c.int(1, steps),
      rotation: c.int(0, steps - 1),
      velocity: c.pick([1, 0.8, 0.5, 0.33]),
      accent: c.pick([0.2, 0, 0.5, 1]),
      ratchet: c.chance(0.25) ? c.int(2, 4) : 1,
      nudge: c.chance(0.3) ? c.pick([-0.5, -0.2, 0.15, 0.45]) : 0,
      length: c.int(1, 3),
      muted: c.chance(0.1),
      soloed: c.chance(0.1),
    });
    // Rings at rates of their own, the first one's going round them all with the seed: 3/4, 4/3 and
    // the like leave part of the cycle without a ring step.
    if (ring === ringSet.rings[0]) setRingRate(ring, RATE_TEXTS[seed % RATE_TEXTS.length]);
    else if (c.chance(0.5)) setRingRate(ring, c.pick(RATE_TEXTS));
    if (c.chance(0.15)) ring.played = Array.from({ length: steps }, () => c.chance(0.5));
    if (c.chance(0.15))
      Object.assign(ring, { manual: true, banks: 1, lengthSeq: [c.int(3, 9), 0, 0, 0, c.int(4, 12)] });
  }
  ringSet.swing = c.chance(0.4) ? c.pick([0.1, 0.25, 0.4]) : 0;
  if (c.chance(0.3)) {
    ringSet.banks = c.int(1, 2);
    ringSet.lengthSeq = [0, 0, 0, c.int(3, 16), 0, 0, 0, 0, c.int(4, 16)];
  }
  return model;
}

// A random melody, shown on the Melody tab.
function randomMelody(seed) {
  const c = chooser(seed);
  const model = createModel();
  Object.assign(model.song, {
    kind: 'melodic',
    root: c.int(0, 11),
    scale: c.int(0, 9),
    melodyBars: c.pick([1, 2, 4, 8]),
  });
  model.song.channel = c.int(1, 16);
  model.view = 'melody';
  const draft = melodyDraftOf(model);
  const low = c.int(36, 72);
  Object.assign(draft, {
    pulses: c.int(1, draft.steps),
    rotation: c.int(0, draft.steps - 1),
    motion: c.pick(MOTIONS),
    seed: c.int(0, 2 ** 32 - 1),
    noteSteps: c.int(1, 6),
    low,
    // Now and then a range without a note of the key: every note is 60.
    high: c.chance(0.1) ? low - 1 : low + c.int(0, 30),
  });
  melodyDraftOf(model);
  return model;
}

// Rings with the engine's own random choices: velocity and accent ranges, chance and humanize.
function randomChoices() {
  const model = createModel();
  const ringSet = ringSetOf(model);
  const noteOf = Object.fromEntries(model.song.pads.map((pad) => [pad.label, pad.note]));
  for (const ring of ringSet.rings) ring.hits = 0;
  const rings = {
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
  };
  for (const [label, fields] of Object.entries(rings)) {
    const ring = ringSet.rings.find((r) => r.note === noteOf[label]);
    delete ring.fromPattern;
    Object.assign(ring, fields);
  }
  ringSet.swing = 0.2;
  return model;
}

const SEEDS = Array.from({ length: 24 }, (_, i) => 1000 + 7 * i);

describe('the clip holds what the engine plays', { skip }, () => {
  test('random rings: each cycle plays the clip notes at their ticks, velocities and channels', () => {
    for (const seed of SEEDS) {
      const model = randomRings(seed);
      const text = engineText(model);
      const label = `seed ${seed}:\n${text}`;
      const cycleTicks = cycleOf(model) * STEP_TICKS;
      const clip = clipNotes(model, { random: () => 0 });
      assert.equal(clip.ticks, cycleTicks, `${label}\nclip length`);
      // The second and third cycles: what the first plays early (a negative nudge) has no cycle before it.
      const events = render(text, (4 * cycleTicks) / STEP_TICKS);
      const inCycles = (e) => Math.round(e.tick) >= cycleTicks && Math.round(e.tick) < 3 * cycleTicks;
      const ons = events.filter(isOn).filter(inCycles);
      const channel = (n) => n.channel ?? model.song.channel;
      const engine = ons.map((e) => [Math.round(e.tick) % cycleTicks, e.note, e.velocity, (e.status & 15) + 1]);
      // A ratchet's repeats that run past the end of the cycle sound at the start of the next one in
      // the engine; the clip holds them past its end (its file puts them on its last tick).
      const page = clip.notes.map((n) => [n.tick % cycleTicks, n.note, n.velocity, channel(n)]);
      const order = (a, b) => a[0] - b[0] || a[1] - b[1] || a[2] - b[2] || a[3] - b[3];
      assert.deepEqual(engine.sort(order), [...page, ...page].sort(order), label);
      // Every note the engine starts, it ends: before the same note starts again, and within the
      // longest note a ring can hold (its length of 0.9 of its own steps each, at most three of them).
      const rateOf = (ring) => {
        const [steps, per = 1] = ringRate(ring).split('/').map(Number);
        return steps / per;
      };
      const slowest = Math.min(
        ...ringSetOf(model)
          .rings.filter((r) => r.hits > 0)
          .map(rateOf),
      );
      for (const on of ons) {
        const off = events.find(
          (e) => isOff(e) && e.note === on.note && e.status % 16 === on.status % 16 && e.frame > on.frame,
        );
        assert.ok(off, `${label}\nnote ${on.note} at tick ${on.tick} ends`);
        assert.ok(
          off.tick - on.tick <= (3 * STEP_TICKS) / slowest,
          `${label}\nnote ${on.note} at tick ${on.tick} ends in time`,
        );
        const again = ons.find((e) => e.note === on.note && e.frame > on.frame && e.status === on.status);
        if (again)
          assert.ok(off.frame <= again.frame, `${label}\nnote ${on.note} at ${on.tick} ends before it sounds again`);
      }
    }
  });

  test('random choices: every note the engine plays is one the clip could hold', () => {
    const model = randomChoices();
    const ringSet = ringSetOf(model);
    const cycleTicks = cycleOf(model) * STEP_TICKS;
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
    const ons = render(engineText(model), ((cycles + 2) * cycleTicks) / STEP_TICKS)
      .filter(isOn)
      .filter((e) => e.tick >= cycleTicks && e.tick < (cycles + 1) * cycleTicks);
    const used = new Set();
    for (const on of ons) {
      const { ring, low, high } = loudness.get(on.note) ?? assert.fail(`note ${on.note} is no ring's`);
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
      assert.ok(place, `note ${on.note} at tick ${on.tick} is in the clip`);
      used.add(place.key);
      assert.ok(
        on.velocity >= low && on.velocity <= high,
        `note ${on.note} velocity ${on.velocity} in ${low}..${high}`,
      );
    }
    // Chance keeps some of the kick's and the ride's hits and drops others.
    for (const note of [36, 51]) {
      const played = ons.filter((e) => e.note === note).length;
      const possible = cycles * places.filter((p) => p.note === note).length;
      assert.ok(played > 0 && played < possible, `note ${note} played ${played} of ${possible}`);
    }
  });

  test('random melodies: the notes, velocities, starts and ends of the clip', () => {
    for (const seed of SEEDS) {
      const model = randomMelody(seed);
      const text = engineText(model);
      const label = `seed ${seed}:\n${text}`;
      const clip = clipNotes(model);
      const cycleTicks = clip.ticks;
      const cycles = 2;
      const events = render(text, (cycles * cycleTicks) / STEP_TICKS);
      const ons = events.filter(isOn);
      const page = [];
      for (let k = 0; k < cycles; k++) for (const n of clip.notes) page.push({ ...n, tick: n.tick + k * cycleTicks });
      page.sort((a, b) => a.tick - b.tick || a.note - b.note);
      ons.sort((a, b) => a.frame - b.frame || a.note - b.note);
      assert.deepEqual(
        ons.map((e) => [e.tick, e.note, e.velocity, (e.status & 15) + 1]),
        page.map((n) => [n.tick, n.note, n.velocity, model.song.channel]),
        label,
      );
      // Each note sounds noteSteps steps less one tick; the engine ends it within that tick. Where
      // one note is struck again while it sounds, the engine cuts it and the clip pairs them its own way.
      const stepTicks = STEP_TICKS * model.melodyDraft.noteSteps;
      page.forEach((n, i) => {
        const end = n.tick + n.length;
        const overlaps = page.some((m, j) => j !== i && m.note === n.note && Math.abs(m.tick - n.tick) < stepTicks);
        if (overlaps) return;
        const found = events.some((e) => isOff(e) && e.note === n.note && Math.abs(e.tick - end) <= 1);
        assert.ok(found, `${label}\nnote ${n.note} from tick ${n.tick} ends near ${end}`);
      });
    }
  });

  test('with Evolve the engine moves the seed on by one each cycle, as the clip of each seed holds', () => {
    const model = randomMelody(77);
    Object.assign(model.melodyDraft, { evolve: true, motion: 'random', seed: 41 });
    const cycleTicks = clipNotes(model).ticks;
    const ons = render(engineText(model), (4 * cycleTicks) / STEP_TICKS).filter(isOn);
    const page = [0, 1, 2, 3].flatMap((k) => {
      const copy = structuredClone(model);
      Object.assign(copy.melodyDraft, { evolve: false, seed: 41 + k });
      return clipNotes(copy).notes.map((n) => n.note);
    });
    assert.deepEqual(
      ons.map((e) => e.note),
      page,
    );
    assert.notDeepEqual(
      page.slice(0, page.length / 4),
      page.slice(page.length / 4, page.length / 2),
      'the cycles differ',
    );
  });
});
