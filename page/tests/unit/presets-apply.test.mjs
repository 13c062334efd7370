import { test } from 'node:test';
import assert from 'node:assert/strict';
import { activePattern, createModel, activeRingSet, ringLabel } from '../../src/model/index.js';
import { euclidLayout, ringHitAt } from '../../src/model/index.js';
import {
  DRUM_PRESETS,
  MELODIC_PRESETS,
  applyDrumPreset,
  applyLengthPreset,
  applyMelodicPreset,
  applyRingRow,
  mapDegree,
  ringMatchesKind,
} from '../../src/presets/apply-presets.js';
import { DRUM_PRESET_GROUPS, SOUND_KINDS } from '../../src/presets/drum-presets.js';
import { MELODIC_PRESET_GROUPS } from '../../src/presets/melodic-presets.js';
import { LENGTH_PRESETS } from '../../src/presets/length-presets.js';

const drumPreset = (name) => DRUM_PRESETS.find((p) => p.name === name);
const melodicPreset = (name) => MELODIC_PRESETS.find((p) => p.name === name);
const lengthPreset = (name) => LENGTH_PRESETS.find((p) => p.name === name);

function drumModel() {
  const model = createModel();
  return { model, song: model.song, ringSet: activeRingSet(model) };
}
function melodicModel(scale = 0) {
  const model = createModel();
  model.song.kind = 'melodic';
  model.song.scale = scale;
  return { model, song: model.song, ringSet: activeRingSet(model) };
}
const byLabel = (song, ringSet) => Object.fromEntries(ringSet.rings.map((r) => [ringLabel(song, r, ringSet), r]));
const hitSteps = (ringSet, ring, steps) =>
  Array.from({ length: steps }, (_, g) => g).filter((g) => ringHitAt(ringSet, ring, g, 16));

test('the preset library holds 32 drum presets in eight groups and 23 melodic in five', () => {
  assert.deepEqual(
    DRUM_PRESET_GROUPS.map((g) => g.presets.length),
    [5, 5, 5, 3, 5, 4, 3, 2],
  );
  assert.deepEqual(
    MELODIC_PRESET_GROUPS.map((g) => g.presets.length),
    [4, 5, 6, 5, 3],
  );
  assert.equal(LENGTH_PRESETS.length, 10);
  for (const preset of [...DRUM_PRESETS, ...MELODIC_PRESETS]) {
    for (const row of preset.rows) {
      const steps = row.pattern ? row.pattern.length : row.steps;
      assert.ok(steps >= 2 && steps <= 64, `${preset.name}: ${steps} steps`);
      if (row.pattern) assert.match(row.pattern, /^[x.]+$/, preset.name);
      else assert.ok(row.hits <= row.steps && row.rotation < row.steps, preset.name);
      for (const kind of row.kinds || []) assert.ok(SOUND_KINDS[kind], `${preset.name}: kind ${kind}`);
      if (row.bars) assert.ok(row.bars.length <= 4, preset.name);
    }
  }
});

test('sound kinds match the default kit by its labels', () => {
  const { song, ringSet } = drumModel();
  const cases = {
    kick: ['Kick'],
    snare: ['Snare', 'Snare 2'],
    clap: ['Clap'],
    openhat: ['Open Hat'],
    hat: ['Closed Hat', 'Pedal Hat'],
    rim: ['Rim'],
    perc: ['Floor Tom', 'Floor Tom 2', 'Low Tom', 'Mid Tom', 'High Tom', 'High Tom 2'],
  };
  for (const [kind, labels] of Object.entries(cases)) {
    const matched = ringSet.rings.filter((r) => ringMatchesKind(song, r, kind)).map((r) => ringLabel(song, r, ringSet));
    assert.deepEqual(matched, labels, kind);
  }
});

test('"Four on the Floor" on the default kit', () => {
  const { model, song, ringSet } = drumModel();
  ringSet.selected = 5;
  ringSet.rings[8].muted = true;
  applyDrumPreset(song, ringSet, drumPreset('Four on the Floor'));
  const rings = byLabel(song, ringSet);
  const shape = (r) => ({ hits: r.hits, steps: r.steps, rotation: r.rotation, velocity: r.velocity });
  assert.deepEqual(shape(rings.Kick), { hits: 16, steps: 64, rotation: 0, velocity: 1 });
  assert.deepEqual(shape(rings.Clap), { hits: 8, steps: 64, rotation: 4, velocity: 1 });
  assert.deepEqual(rings.Clap.lengthSeq, [0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 4]);
  assert.equal(rings.Clap.manual, true);
  assert.deepEqual(shape(rings['Open Hat']), { hits: 16, steps: 64, rotation: 2, velocity: 1 });
  assert.deepEqual(shape(rings['Closed Hat']), { hits: 32, steps: 64, rotation: 0, velocity: 0.6 });
  assert.equal(rings.Snare.hits, 0, 'the clap kind comes before snare');
  const others = ringSet.rings.filter(
    (r) => !['Kick', 'Clap', 'Open Hat', 'Closed Hat'].includes(ringLabel(song, r, ringSet)),
  );
  assert.equal(others.length, 12);
  for (const r of others) {
    assert.deepEqual(
      { hits: r.hits, steps: r.steps, muted: r.muted, manual: r.manual, seq: r.lengthSeq },
      { hits: 0, steps: 16, muted: false, manual: false, seq: [] },
    );
  }
  assert.equal(ringSet.rings[ringSet.selected], rings.Kick);
  assert.equal(euclidLayout(activePattern(model), ringSet).steps, 64);
  // The clap rolls in bar 4: from beat 12 it loops 4 steps with round(8 × 16 / 64) = 2 hits.
  assert.deepEqual(hitSteps(ringSet, rings.Clap, 64), [4, 12, 20, 28, 36, 44, 48, 50, 52, 54, 56, 58, 60, 62]);
});

test('"Tresillo · Clave": the rim row takes Rim, so Clap stays empty', () => {
  const { song, ringSet } = drumModel();
  applyDrumPreset(song, ringSet, drumPreset('Tresillo · Clave'));
  const rings = byLabel(song, ringSet);
  assert.deepEqual([rings.Kick.hits, rings.Rim.hits, rings.Clap.hits, rings['Closed Hat'].hits], [24, 20, 0, 16]);
  assert.equal(rings.Rim.manual, true);
});

test('rows fall back to their later kinds and skip when the kit has no such sound', () => {
  const { song, ringSet } = drumModel();
  // A kit without an open hat and without a clap: "Four on the Floor" then puts its
  // clap row on the Snare, its open-hat row on the Closed Hat, and finds no second hat.
  for (const pad of song.pads) {
    if (pad.label === 'Open Hat') pad.label = 'Cowbell';
    if (pad.label === 'Clap') pad.label = 'Shaker';
  }
  applyDrumPreset(song, ringSet, drumPreset('Four on the Floor'));
  const rings = byLabel(song, ringSet);
  assert.deepEqual([rings.Snare.hits, rings.Snare.rotation], [8, 4]);
  assert.deepEqual([rings['Closed Hat'].hits, rings['Closed Hat'].rotation], [16, 2]);
  assert.deepEqual([rings['Pedal Hat'].hits, rings['Pedal Hat'].velocity], [32, 0.6]);
  assert.equal(rings.Cowbell.hits, 0);
});

test('a drum preset leaves the shared length sequence and swing alone', () => {
  const { song, ringSet } = drumModel();
  ringSet.swing = 0.25;
  assert.equal(applyLengthPreset(ringSet, lengthPreset('Fill at the end')), null);
  applyDrumPreset(song, ringSet, drumPreset('Minimal'));
  assert.deepEqual(ringSet.lengthSeq, [0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 8, 4]);
  assert.equal(ringSet.swing, 0.25);
  const kick = byLabel(song, ringSet).Kick;
  // Beat 15 in eighths, beat 16 in sixteenths: the fill is still heard.
  assert.deepEqual(
    hitSteps(ringSet, kick, 64).filter((g) => g >= 48),
    [48, 52, 56, 58, 60, 61, 62, 63],
  );
});

test('a ring row replaces rhythm and controls but keeps the note length', () => {
  const ring = {
    note: 60,
    degree: 0,
    hits: 3,
    steps: 8,
    rotation: 2,
    played: [true],
    velocity: 0.3,
    velocityTo: 0.9,
    accent: 0.7,
    accentTo: 0.1,
    chance: 0.2,
    ratchet: 4,
    humanize: 0.2,
    nudge: 0.4,
    length: 5,
    octave: 1,
    muted: true,
    soloed: true,
    manual: true,
    lengthSeq: [4],
    banks: 3,
    fromPattern: true,
  };
  applyRingRow(ring, { pattern: '..x...x.', velocity: 0.8, bars: null, extra: { ratchet: 3 } });
  assert.deepEqual(ring, {
    note: 60,
    degree: 0,
    hits: 2,
    steps: 8,
    rotation: 0,
    played: [false, false, true, false, false, false, true, false],
    velocity: 0.8,
    accent: 0.2,
    chance: 1,
    ratchet: 3,
    humanize: 0,
    nudge: 0,
    length: 5,
    octave: 0,
    muted: false,
    soloed: false,
    manual: false,
    lengthSeq: [],
    banks: 1,
  });
});

test("melodic presets map degrees onto the ring set's scale", () => {
  const cases = [
    { scale: 0, preset: 'Arpeggio', degrees: [0, 2, 4, 7], notes: [60, 64, 67, 72] }, // Major
    { scale: 4, preset: 'Arpeggio', degrees: [0, 1, 3, 5], notes: [60, 62, 67, 72] }, // Maj Penta
    { scale: 37, preset: 'Hook', degrees: [0, 2, 3, 7, 12], notes: [60, 62, 63, 67, 72] }, // Chromatic
    { scale: 26, preset: 'Walking', degrees: [0, 2, 5, 6], notes: [60, 64, 69, 70] }, // Bebop Dominant, 8 notes
  ];
  for (const { scale, preset, degrees, notes } of cases) {
    const { song, ringSet } = melodicModel(scale);
    ringSet.selected = 3;
    applyMelodicPreset(song, ringSet, melodicPreset(preset));
    assert.deepEqual(
      ringSet.rings.map((r) => r.degree),
      degrees,
      `${preset} on scale ${scale}`,
    );
    assert.deepEqual(
      ringSet.rings.map((r) => r.note),
      notes,
      `${preset} on scale ${scale}`,
    );
    assert.equal(ringSet.selected, 0);
  }
  assert.deepEqual(
    [0, 2, 4, 7].map((d) => mapDegree(d, 5)),
    [0, 1, 3, 5],
  );
});

test('melodic presets carry lengths, octave jumps and velocities', () => {
  const { song, ringSet } = melodicModel();
  applyMelodicPreset(song, ringSet, melodicPreset('Drone pulse'));
  assert.deepEqual(
    ringSet.rings.map((r) => [r.degree, r.hits, r.steps, r.velocity, r.length]),
    [
      [0, 1, 16, 0.9, 16],
      [4, 1, 16, 0.7, 8],
    ],
  );
  applyMelodicPreset(song, ringSet, melodicPreset('Root eighths'));
  assert.deepEqual(
    ringSet.rings.map((r) => [r.hits, r.steps, r.octave, r.length]),
    [[8, 16, 0.15, 1]],
  );
});

test('a length preset goes to a Manual selected ring only, else to all rings', () => {
  const { song, ringSet } = drumModel();
  const kick = ringSet.rings[0];
  kick.manual = true;
  kick.lengthSeq = [];
  ringSet.selected = 0;
  assert.equal(applyLengthPreset(ringSet, lengthPreset('Fill every 8 bars')), kick);
  assert.equal(kick.banks, 2);
  assert.deepEqual(kick.lengthSeq.slice(28), [8, 0, 4, 2]);
  assert.deepEqual(ringSet.lengthSeq, []);
  ringSet.selected = 2;
  assert.equal(applyLengthPreset(ringSet, lengthPreset('Speed up')), null);
  assert.deepEqual(ringSet.lengthSeq, [32, 0, 0, 0, 0, 0, 0, 0, 16, 0, 0, 0, 8, 0, 4]);
  assert.equal(ringSet.banks, 1);
  assert.equal(song.kind, 'drums');
});
