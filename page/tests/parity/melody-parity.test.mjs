// The page and the plug-in's engine must pick the same melody for the same settings
// and seed: the page writes it into clips, the engine plays it. Here the engine's own
// renderer (rotanova-render, given in ROTANOVA_RENDER) plays engine documents with a
// melody line, and its note events are compared with the page's generator.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import { mkdtempSync, readFileSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { applyMelodyGenerator, keyPool, melodyNotes } from '../../src/melody/melody-generator.js';

const RENDER = process.env.ROTANOVA_RENDER;
const skip = RENDER
  ? false
  : 'ROTANOVA_RENDER is not set: build rotanova-render and point ROTANOVA_RENDER at it (CTest does)';

// 120 BPM at 48000 Hz: a step (a sixteenth) is 6000 frames, a tick 250.
const FRAMES_PER_TICK = 250;

function engineDocument(draft, pool, channel) {
  return [
    'rotanova 1',
    'view melody',
    'drum 0',
    `channel ${channel}`,
    'swing 0',
    'stepsPerBar 16',
    `patternSteps ${draft.steps}`,
    'minSteps 0',
    'lengths banks=1 seq=',
    `melody steps=${draft.steps} pulses=${draft.pulses} rotation=${draft.rotation} motion=${draft.motion}` +
      ` seed=${draft.seed} noteSteps=${draft.noteSteps} evolve=${draft.evolve ? 1 : 0} pool=${pool.join(',')}`,
    '',
  ].join('\n');
}

let folder = null;
function render(document, bars) {
  folder ??= mkdtempSync(join(tmpdir(), 'rotanova-parity-'));
  const file = join(folder, 'engine.txt');
  const events = join(folder, 'events.txt');
  writeFileSync(file, document);
  const run = spawnSync(RENDER, ['--engine', file, '--bars', String(bars), '--seed', '7', '--events', events], {
    encoding: 'utf8',
  });
  assert.equal(run.status, 0, `rotanova-render failed: ${run.stderr}`);
  return readFileSync(events, 'utf8')
    .trim()
    .split('\n')
    .filter(Boolean)
    .map((line) => line.trim().split(/\s+/).map(Number))
    .map(([frame, status, note, velocity]) => ({ frame, status, note, velocity }));
}

const SONGS = {
  cMajor: { root: 0, scale: 0, octave: 0 },
  aMinorPenta: { root: 9, scale: 5, octave: -1 },
  fSharpChromatic: { root: 6, scale: 37, octave: 0 },
  eHirajoshi: { root: 4, scale: 30, octave: 1 },
};

const CASES = [
  { song: 'cMajor', low: 60, high: 72, steps: 16, pulses: 5, rotation: 0, motion: 'walk', seed: 1, noteSteps: 1 },
  {
    song: 'cMajor',
    low: 48,
    high: 84,
    steps: 32,
    pulses: 11,
    rotation: 3,
    motion: 'random',
    seed: 4294967295,
    noteSteps: 2,
  },
  { song: 'aMinorPenta', low: 45, high: 69, steps: 16, pulses: 7, rotation: 1, motion: 'chord', seed: 0, noteSteps: 1 },
  {
    song: 'aMinorPenta',
    low: 40,
    high: 64,
    steps: 64,
    pulses: 23,
    rotation: 9,
    motion: 'walk',
    seed: 123456789,
    noteSteps: 3,
  },
  {
    song: 'fSharpChromatic',
    low: 60,
    high: 71,
    steps: 16,
    pulses: 16,
    rotation: 0,
    motion: 'up',
    seed: 5,
    noteSteps: 1,
  },
  {
    song: 'fSharpChromatic',
    low: 55,
    high: 90,
    steps: 32,
    pulses: 13,
    rotation: 31,
    motion: 'down',
    seed: 99,
    noteSteps: 4,
  },
  {
    song: 'eHirajoshi',
    low: 70,
    high: 100,
    steps: 16,
    pulses: 9,
    rotation: 5,
    motion: 'chord',
    seed: 2024,
    noteSteps: 16,
  },
  { song: 'eHirajoshi', low: 76, high: 76, steps: 16, pulses: 4, rotation: 0, motion: 'random', seed: 3, noteSteps: 1 },
  { song: 'cMajor', low: 73, high: 60, steps: 16, pulses: 3, rotation: 2, motion: 'walk', seed: 8, noteSteps: 1 }, // empty pool
  {
    song: 'cMajor',
    low: 60,
    high: 84,
    steps: 128,
    pulses: 40,
    rotation: 17,
    motion: 'random',
    seed: 777,
    noteSteps: 6,
  },
];

// The page's notes for one cycle, as engine events: frame, status, note, velocity.
function pageCycle(draft, pool, cycleStart, channel) {
  const pattern = applyMelodyGenerator({ loopStart: 0, loopLen: draft.steps * 24 }, draft, pool);
  return pattern.events.map((e) => ({
    frame: (cycleStart + e.tick + (e.status === 0x80 ? 1 : 0)) * FRAMES_PER_TICK,
    status: e.status | (channel - 1),
    note: e.note,
    velocity: e.status === 0x90 ? e.velocity : 0,
  }));
}

const noteOns = (events) => events.filter((e) => (e.status & 0xf0) === 0x90 && e.velocity > 0);
const noteOffs = (events) =>
  events.filter((e) => (e.status & 0xf0) === 0x80 || ((e.status & 0xf0) === 0x90 && e.velocity === 0));

test('the engine plays the notes the page picks', { skip }, () => {
  for (const c of CASES) {
    const song = SONGS[c.song];
    const draft = { ...c, evolve: false };
    const pool = keyPool(song, c.low, c.high);
    const channel = 1 + (c.seed % 16);
    const cycles = c.steps >= 64 ? 1 : 2;
    const engine = render(engineDocument(draft, pool, channel), (cycles * c.steps) / 16);
    const page = [];
    for (let k = 0; k < cycles; k++) page.push(...pageCycle(draft, pool, k * c.steps * 24, channel));
    const label = `${c.song} ${c.low}..${c.high} ${c.motion} seed ${c.seed}`;
    const ons = noteOns(engine);
    assert.deepEqual(
      ons.map((e) => e.note),
      noteOns(page).map((e) => e.note),
      `${label}: notes`,
    );
    assert.deepEqual(
      ons.map((e) => e.velocity),
      noteOns(page).map((e) => e.velocity),
      `${label}: velocities`,
    );
    assert.deepEqual(
      ons.map((e) => e.frame),
      noteOns(page).map((e) => e.frame),
      `${label}: start frames`,
    );
    assert.ok(
      ons.every((e) => e.status === 0x90 + channel - 1),
      `${label}: channel`,
    );
    // Each note sounds noteSteps steps less one tick; the engine ends it within that
    // tick. A note struck again before it ends is cut by the engine there instead.
    const pageOns = noteOns(page);
    const pageOffs = noteOffs(page);
    pageOns.forEach((on, i) => {
      const off = pageOffs[i].frame;
      const again = pageOns.find((next, j) => j > i && next.note === on.note && next.frame < off);
      if (again) return;
      const found = noteOffs(engine).some((e) => e.note === on.note && Math.abs(e.frame - off) <= FRAMES_PER_TICK);
      assert.ok(found, `${label}: note ${on.note} from ${on.frame} ends near ${off}`);
    });
  }
});

test('with Evolve the engine moves the seed on by one each cycle', { skip }, () => {
  const song = SONGS.cMajor;
  const draft = {
    steps: 16,
    pulses: 6,
    rotation: 0,
    motion: 'random',
    seed: 41,
    noteSteps: 1,
    evolve: true,
    low: 55,
    high: 79,
  };
  const pool = keyPool(song, draft.low, draft.high);
  const ons = noteOns(render(engineDocument(draft, pool, 1), 4));
  const page = [0, 1, 2, 3].flatMap((c) => melodyNotes({ ...draft, seed: draft.seed + c }, 6, pool));
  assert.deepEqual(
    ons.map((e) => e.note),
    page,
  );
  assert.notDeepEqual(page.slice(0, 6), page.slice(6, 12), 'the cycles differ');
});
