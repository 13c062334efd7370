import { describe, test } from 'node:test';
import assert from 'node:assert/strict';
import {
  createModel,
  activePattern,
  patternOf,
  activeRingSet,
  euclidOf,
  euclideanHits,
  ringPattern,
  degreeNote,
  nearestDegree,
  tuneRings,
  degreeLabel,
  ringLabel,
  noteName,
  playingRings,
  heardRings,
  detachRing,
  barLengthsToSequence,
  newRing,
  DRUM_PADS,
  SCALE_TABLE,
  ROOTS,
  RING_DEFAULTS,
} from '../../src/model/index.js';

const pattern = (text) => [...text].map((c) => c === 'x');
const shape = (hits) => hits.map((h) => (h ? 'x' : '.')).join('');
const freshSet = (kind, songChanges = {}) => {
  const model = createModel({ ...songChanges, kind });
  return { model, ringSet: activeRingSet(model) };
};

describe('Euclidean hits', () => {
  const cases = [
    { steps: 8, hits: 3, rotation: 0, want: 'x..x..x.' },
    { steps: 16, hits: 0, rotation: 5, want: '................' },
    { steps: 16, hits: 4, rotation: 0, want: 'x...x...x...x...' },
    { steps: 16, hits: 2, rotation: 4, want: '....x.......x...' },
    { steps: 8, hits: 3, rotation: 1, want: '.x..x..x' },
    { steps: 8, hits: 3, rotation: -1, want: '..x..x.x' },
    { steps: 8, hits: 3, rotation: 7, want: '..x..x.x' },
    { steps: 8, hits: 3, rotation: 17, want: '.x..x..x' },
    { steps: 5, hits: 5, rotation: 0, want: 'xxxxx' },
    { steps: 5, hits: 9, rotation: 2, want: 'xxxxx' },
    { steps: 7, hits: 2, rotation: 0, want: 'x...x..' },
  ];
  for (const c of cases) {
    test(`${c.hits} in ${c.steps} rotated ${c.rotation} is ${c.want}`, () => {
      assert.equal(shape(euclideanHits(c.steps, c.hits, c.rotation)), c.want);
    });
  }

  test("agrees with the engine's per-step test for every small ring", () => {
    for (let n = 2; n <= 24; n++)
      for (let h = 0; h <= n; h++)
        for (let r = 0; r < n; r++) {
          const hits = euclideanHits(n, h, r);
          for (let i = 0; i < n; i++) {
            const engine = (h * ((i + n - (r % n)) % n)) % n < h;
            assert.equal(hits[i], engine, `step ${i} of ${h} in ${n} rotated ${r}`);
          }
        }
  });

  test("a ring's step list wins over its hits", () => {
    const ring = { ...newRing(36, 4), played: pattern('x.x.'), steps: 4 };
    assert.deepEqual(ringPattern(ring), pattern('x.x.'));
    delete ring.played;
    assert.deepEqual(ringPattern(ring), pattern('xxxx'));
  });
});

describe('fresh ring sets', () => {
  test('a new drum set has a ring per kit pad in kit order with the default groove', () => {
    const { ringSet } = freshSet('drums');
    assert.deepEqual(
      ringSet.rings.map((r) => r.note),
      DRUM_PADS.map((p) => p.note),
    );
    const grooves = ringSet.rings.filter((r) => r.hits > 0).map((r) => [r.note, r.hits, r.steps, r.rotation]);
    assert.deepEqual(grooves, [
      [36, 4, 16, 0],
      [38, 2, 16, 4],
      [42, 8, 16, 0],
    ]);
    for (const ring of ringSet.rings) {
      assert.equal(ring.fromPattern, ring.hits > 0 ? undefined : true, `ring ${ring.note}`);
      assert.equal(ring.muted, false);
      for (const [key, value] of Object.entries(RING_DEFAULTS)) assert.equal(ring[key], value);
    }
    assert.equal(ringSet.selected, 0);
    assert.equal(ringSet.swing, 0);
    assert.deepEqual(ringSet.lengthSeq, []);
    assert.equal(ringSet.banks, 1);
  });

  test("a new melodic set has rings on I to I' of the key with five hits on the first", () => {
    const { model, ringSet } = freshSet('melodic');
    assert.deepEqual(
      ringSet.rings.map((r) => r.degree),
      [0, 1, 2, 3, 4, 5, 6, 7],
    );
    assert.deepEqual(
      ringSet.rings.map((r) => r.note),
      [60, 62, 64, 65, 67, 69, 71, 72],
    );
    assert.deepEqual(
      ringSet.rings.map((r) => r.hits),
      [5, 0, 0, 0, 0, 0, 0, 0],
    );
    assert.equal(ringSet.rings[0].fromPattern, undefined);
    assert.ok(ringSet.rings.slice(1).every((r) => r.fromPattern === true));
    assert.deepEqual(
      ringSet.rings.map((r) => ringLabel(model.song, r, ringSet)),
      ['I · C3', 'II · D3', 'III · E3', 'IV · F3', 'V · G3', 'VI · A3', 'VII · B3', "I' · C4"],
    );
  });

  test("a new melodic set follows the song's key: one ring per degree plus the octave", () => {
    const chromatic = SCALE_TABLE.findIndex((s) => s.name === 'Chromatic');
    const { ringSet } = freshSet('melodic', { scale: chromatic, root: 2, octave: -1 });
    assert.equal(ringSet.rings.length, 13);
    assert.equal(ringSet.rings[0].note, 50);
    assert.equal(ringSet.rings[12].note, 62);
  });

  test('the two kinds keep separate ring sets', () => {
    const model = createModel();
    const drums = patternOf(model, 'drums').euclid;
    const melodic = patternOf(model, 'melodic').euclid;
    assert.notEqual(drums, melodic);
    assert.equal(patternOf(model, 'drums').euclid, drums);
  });

  test('an emptied ring set is made afresh by its repair', () => {
    const model = createModel();
    const p = activePattern(model);
    p.euclid.rings = [];
    p.euclid.swing = 0.3;
    const again = euclidOf(model.song, p);
    assert.equal(again.rings.length, 16);
    assert.equal(again.swing, 0);
  });
});

describe('normalisation of stored ring sets', () => {
  const drumsWith = (euclid) => {
    const model = createModel();
    const p = activePattern(model);
    p.euclid = euclid;
    return { model, ringSet: euclidOf(model.song, p) };
  };

  test('a ring whose note no pad has goes after the pad rings, named by its note', () => {
    const { model, ringSet } = drumsWith({
      rings: [
        { note: 60, hits: 3, steps: 8, rotation: 0 },
        { note: 38, hits: 2, steps: 16, rotation: 0 },
      ],
      selected: 0,
      swing: 0,
    });
    assert.equal(ringSet.rings.length, 16);
    assert.deepEqual(ringSet.rings.map((r) => r.note).slice(0, 3), [36, 37, 38]);
    assert.equal(ringSet.rings.at(-1).note, 60);
    assert.equal(ringSet.selected, 15, 'the selection follows its ring');
    assert.equal(ringLabel(model.song, ringSet.rings.at(-1), ringSet), 'C3');
    assert.equal(ringLabel(model.song, ringSet.rings[2], ringSet), 'Snare');
    assert.equal(ringSet.rings[2].hits, 2, 'a stored set with hits gets no default groove');
    assert.equal(ringSet.rings[0].hits, 0);
  });

  test('placeholder rings lose hits and step lists; touched rings keep them', () => {
    const { ringSet } = drumsWith({
      rings: [
        { note: 36, hits: 3, steps: 4, rotation: 0, fromPattern: true, played: [true, true, false, false] },
        { note: 37, hits: 3, steps: 4, rotation: 0, played: [true, false, true, false] },
      ],
      selected: 1,
      swing: 0,
    });
    assert.equal(ringSet.rings[0].hits, 0);
    assert.equal(ringSet.rings[0].played, undefined);
    assert.deepEqual(ringSet.rings[1].played, [true, false, true, false]);
    assert.equal(ringSet.selected, 1);
  });

  test('older per-bar lengths become a length sequence and mark the ring Manual', () => {
    const { ringSet } = drumsWith({
      rings: [
        { note: 36, hits: 8, steps: 64, rotation: 0, lengths: [0, 0, 0, 4] },
        { note: 37, hits: 1, steps: 16, rotation: 0, lengthSeq: [0, 8] },
        { note: 38, hits: 1, steps: 16, rotation: 0, lengthSeq: [0, 8], manual: false },
        { note: 39, hits: 1, steps: 16, rotation: 0, lengthSeq: [0, 0] },
      ],
      selected: 0,
    });
    const [kick, rim, snare, clap] = ringSet.rings;
    assert.deepEqual(kick.lengthSeq, [0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 4]);
    assert.equal(kick.lengths, undefined);
    assert.equal(kick.manual, true);
    assert.equal(rim.manual, true);
    assert.equal(snare.manual, false, 'an explicit flag stays');
    assert.equal(clap.manual, undefined, 'a sequence of zeros is no sequence');
  });

  test('garbage in a stored set does not break the fetch', () => {
    const { ringSet } = drumsWith({
      rings: [null, 7, 'x', { note: 36, hits: 2, steps: 16, rotation: 0 }],
      selected: 'a',
    });
    assert.equal(ringSet.rings.length, 16);
    assert.equal(ringSet.selected, 0);
    const { ringSet: fresh } = drumsWith({ rings: 'none' });
    assert.equal(fresh.rings.find((r) => r.note === 36).hits, 4);
  });

  test('a kit without the usual names still gets a groove', () => {
    const model = createModel({
      pads: [
        { note: 60, label: 'Tabla' },
        { note: 61, label: 'BD 909' },
        { note: 62, label: 'SD' },
        { note: 63, label: 'Shaker' },
      ],
    });
    const ringSet = activeRingSet(model);
    assert.deepEqual(
      ringSet.rings.map((r) => [r.note, r.hits, r.rotation]),
      [
        [60, 0, 0],
        [61, 4, 0],
        [62, 2, 4],
        [63, 0, 0],
      ],
    );
    const other = createModel({
      pads: [
        { note: 70, label: 'Bell' },
        { note: 71, label: 'Gong' },
      ],
    });
    const bells = activeRingSet(other);
    assert.deepEqual(
      bells.rings.map((r) => r.hits),
      [4, 0],
      'the first ring takes 4 hits when no rule matches',
    );
  });

  test('the melodic set is tuned to the key by its repair, and reading it changes nothing', () => {
    const model = createModel({ kind: 'melodic' });
    const pattern = activePattern(model);
    const ringSet = activeRingSet(model);
    model.song.root = 2;
    const before = structuredClone(ringSet);
    assert.equal(activeRingSet(model), ringSet);
    assert.deepEqual(ringSet, before, 'a read leaves the set as it was');
    euclidOf(model.song, pattern);
    assert.deepEqual(
      ringSet.rings.slice(0, 3).map((r) => r.note),
      [62, 64, 66],
    );
    ringSet.rings.push({ note: 70, hits: 1, steps: 16, rotation: 0 });
    euclidOf(model.song, pattern);
    assert.equal(ringSet.rings.at(-1).degree, 4, 'a ring without a degree takes the nearest one, the lower on a tie');
    assert.equal(ringSet.rings.at(-1).note, 69);
  });
});

describe('degrees and labels', () => {
  const song = () => createModel().song;

  test('degree notes in C Major, octave 0', () => {
    const s = song();
    const cases = [
      [0, 60],
      [2, 64],
      [6, 71],
      [7, 72],
      [9, 76],
      [14, 84],
    ];
    for (const [degree, note] of cases) assert.equal(degreeNote(s, null, degree), note, `degree ${degree}`);
  });

  test("degree notes follow root, octave and the ring set's own scale", () => {
    const s = Object.assign(song(), { root: 9, octave: -1 });
    assert.equal(degreeNote(s, null, 0), 57);
    assert.equal(degreeNote(s, { scale: 5 }, 5), 69, 'Min Penta has five notes');
    assert.equal(degreeNote(s, { scale: 5 }, 2), 62);
  });

  test('the nearest degree takes the lower one on a tie', () => {
    const s = song();
    const cases = [
      [61, 0],
      [60, 0],
      [63, 1],
      [66, 3],
      [72, 7],
      [0, 0],
      [127, 21],
    ];
    for (const [note, degree] of cases) assert.equal(nearestDegree(s, null, note), degree, `note ${note}`);
  });

  test('degree labels are roman numerals with a prime per octave', () => {
    const s = song();
    const cases = [
      [0, 'I'],
      [6, 'VII'],
      [7, "I'"],
      [15, "II''"],
    ];
    for (const [degree, label] of cases) assert.equal(degreeLabel(s, null, degree), label);
    assert.equal(degreeLabel(s, { scale: 37 }, 11), 'XII');
    assert.equal(degreeLabel(s, { scale: 37 }, 12), "I'");
  });

  test('note names', () => {
    const cases = [
      [0, 'C-2'],
      [36, 'C1'],
      [60, 'C3'],
      [61, 'C#3'],
      [127, 'G8'],
    ];
    for (const [note, name] of cases) assert.equal(noteName(note), name);
  });

  test('tuning leaves drum rings alone', () => {
    const s = song();
    const ringSet = { rings: [newRing(37, 1)] };
    tuneRings(s, ringSet, 'drums');
    assert.equal(ringSet.rings[0].note, 37);
    assert.equal(ringSet.rings[0].degree, undefined);
  });

  test('a tuned note never leaves the MIDI range', () => {
    const s = Object.assign(song(), { root: 11, octave: 3 });
    const ringSet = { rings: [{ ...newRing(0, 0), degree: 14 }] };
    tuneRings(s, ringSet, 'melodic');
    assert.equal(ringSet.rings[0].note, 127);
  });

  test('the tables', () => {
    assert.equal(ROOTS.length, 12);
    assert.equal(SCALE_TABLE.length, 38);
    assert.equal(SCALE_TABLE[30].name, 'Hirajoshi (Japan)');
    assert.deepEqual(SCALE_TABLE[26].intervals, [0, 2, 4, 5, 7, 9, 10, 11]);
  });
});

describe('playing rings', () => {
  const ring = (hits, muted, soloed) => ({ ...newRing(36, hits), muted, soloed });
  const cases = [
    {
      name: 'no solo: the unmuted rings',
      rings: [ring(1, false, false), ring(0, false, false), ring(1, true, false)],
      playing: [0, 1],
      heard: [0],
    },
    {
      name: 'a solo wins over mute',
      rings: [ring(1, true, true), ring(1, false, false), ring(0, false, true)],
      playing: [0, 2],
      heard: [0],
    },
    { name: 'all muted', rings: [ring(1, true, false)], playing: [], heard: [] },
  ];
  for (const c of cases) {
    test(c.name, () => {
      const set = { rings: c.rings };
      assert.deepEqual(
        playingRings(set).map((r) => c.rings.indexOf(r)),
        c.playing,
      );
      assert.deepEqual(
        heardRings(set).map((r) => c.rings.indexOf(r)),
        c.heard,
      );
    });
  }
});

describe('ring edits', () => {
  test('detaching drops the placeholder mark, and for a rhythm edit the step list', () => {
    const r = { ...newRing(36, 0), fromPattern: true, played: [true] };
    detachRing(r, false);
    assert.equal(r.fromPattern, undefined);
    assert.deepEqual(r.played, [true]);
    detachRing(r);
    assert.equal(r.played, undefined);
  });

  test('per-bar lengths become a sequence of changes', () => {
    const cases = [
      { lengths: [0, 0, 0, 4], steps: 64, want: [...Array(12).fill(0), 4] },
      { lengths: [8, 8, 16], steps: 16, want: [8, 0, 0, 0, 0, 0, 0, 0, 16] },
      { lengths: [16, 0], steps: 16, want: [] },
      { lengths: [], steps: 16, want: [] },
    ];
    for (const c of cases)
      assert.deepEqual(barLengthsToSequence(c.lengths, c.steps), c.want, JSON.stringify(c.lengths));
  });
});
