import { describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { createModel, activeRingSet, euclidOf, activePattern, patternOf } from '../../src/model/index.js';
import { engineText, keyPool, real, seedWord } from '../../src/glue/engine-text.js';

const lines = (text) => text.split('\n');
const line = (text, kind) => lines(text).find((l) => l.startsWith(kind + ' '));
const items = (l) =>
  Object.fromEntries(
    l
      .split(' ')
      .slice(1)
      .map((item) => item.split('=')),
  );

function melodicModel() {
  const model = createModel();
  Object.assign(model.song, { kind: 'melodic', melodyBars: 2, root: 2, channel: 7 });
  model.view = 'melody';
  model.melodyDraft = {
    steps: 32,
    pulses: 7,
    rotation: 3,
    low: 60,
    high: 74,
    motion: 'chord',
    seed: -1,
    noteSteps: 2,
    evolve: true,
  };
  return model;
}

describe("the page's engine document", () => {
  test('a new instance writes the default drum rings', () => {
    const text = engineText(createModel());
    assert.deepEqual(lines(text).slice(0, 9), [
      'rotanova 1',
      'view rings',
      'drum 1',
      'channel 1',
      'swing 0',
      'stepsPerBar 16',
      'patternSteps 16',
      'minSteps 0',
      'lengths banks=1 seq=',
    ]);
    assert.equal(
      lines(text)[9],
      'ring note=36 hits=4 steps=16 rotation=0 velocity=1 velocityTo=- accent=0.2 accentTo=- chance=1 ratchet=1 humanize=0 nudge=0 length=1 octave=0 muted=0 soloed=0 manual=0 fromPattern=0 banks=1 seq= played=',
    );
    assert.equal(lines(text).filter((l) => l.startsWith('ring ')).length, 16);
    assert.match(text, /^ring note=37 hits=0 .* fromPattern=1 banks=1 seq= played=$/m);
    assert.ok(text.endsWith('\n') && !text.includes('melody'));
  });

  test('what notes played in do goes out after the channel, each key only when set', () => {
    const cases = [
      [0, []],
      [1, ['inputTranspose 1']],
      [2, ['inputRestart 1']],
      [3, ['inputTranspose 1', 'inputRestart 1']],
    ];
    for (const [input, keys] of cases) {
      for (const model of [createModel(), melodicModel()]) {
        model.song.input = input;
        const text = lines(engineText(model));
        const channel = text.findIndex((l) => l.startsWith('channel '));
        assert.deepEqual(text.slice(channel + 1, channel + 1 + keys.length), keys, `input ${input}`);
        assert.ok(text[channel + 1 + keys.length].startsWith('swing '), `input ${input}`);
        assert.equal(text.filter((l) => l.startsWith('input')).length, keys.length);
      }
    }
  });

  test('the melody line goes out only while a melodic track shows its Melody tab', () => {
    const model = melodicModel();
    const text = engineText(model);
    assert.equal(line(text, 'view'), 'view melody');
    assert.equal(line(text, 'drum'), 'drum 0');
    assert.equal(line(text, 'patternSteps'), 'patternSteps 32');
    assert.equal(
      line(text, 'melody'),
      'melody steps=32 pulses=7 rotation=3 motion=chord seed=4294967295 noteSteps=2 evolve=1 pool=61,62,64,66,67,69,71,73,74',
    );
    model.view = 'rings';
    assert.equal(line(engineText(model), 'melody'), undefined);
    assert.equal(line(engineText(model), 'view'), 'view rings');
    model.view = 'melody';
    model.song.kind = 'drums';
    assert.equal(line(engineText(model), 'view'), 'view rings', 'drums never play the melody');
    model.song.kind = 'melodic';
    model.melodyDraft = null;
    assert.equal(line(engineText(model), 'melody'), undefined);
  });

  test('melodic rings are tuned to the key before they are written', () => {
    const model = melodicModel();
    const ringSet = activeRingSet(model);
    model.song.root = 0;
    const notes = lines(engineText(model))
      .filter((l) => l.startsWith('ring '))
      .map((l) => items(l).note);
    assert.deepEqual(notes, ['60', '62', '64', '65', '67', '69', '71', '72']);
    assert.equal(ringSet.rings[0].note, 60);
  });

  test('while lengths are recorded the engine plays the whole bank span of the length owner', () => {
    const model = createModel();
    const ringSet = patternOf(model, 'drums').euclid;
    ringSet.banks = 2;
    assert.equal(line(engineText(model), 'minSteps'), 'minSteps 0');
    assert.equal(line(engineText(model, { recording: true }), 'minSteps'), 'minSteps 128');
    Object.assign(ringSet.rings[0], { manual: true, banks: 3, lengthSeq: [4] });
    assert.equal(line(engineText(model, { recording: true }), 'minSteps'), 'minSteps 192');
    ringSet.selected = 1;
    assert.equal(line(engineText(model, { recording: true }), 'minSteps'), 'minSteps 128');
  });

  test("fields are written in the reader's forms whatever the model holds", () => {
    const model = createModel();
    const ringSet = activeRingSet(model);
    ringSet.swing = 1 / 3;
    ringSet.lengthSeq = [0, 'x', 8, 2.6];
    Object.assign(ringSet.rings[0], {
      hits: NaN,
      velocity: 0.35,
      velocityTo: 0.9,
      accentTo: undefined,
      humanize: 1e-7,
      nudge: -0.25,
      chance: Infinity,
      played: [true, false, 1, 0],
      lengthSeq: [0, 0, 12],
      banks: undefined,
      muted: 1,
    });
    // The ring set's repair gives a hits or chance that is no number its default.
    euclidOf(model.song, activePattern(model));
    const text = engineText(model);
    assert.equal(line(text, 'swing'), 'swing 0.3333333333333333');
    assert.equal(line(text, 'lengths'), 'lengths banks=1 seq=0,0,8,3');
    assert.deepEqual(items(lines(text)[9]), {
      note: '36',
      hits: '0',
      steps: '16',
      rotation: '0',
      velocity: '0.35',
      velocityTo: '0.9',
      accent: '0.2',
      accentTo: '-',
      chance: '1',
      ratchet: '1',
      humanize: '1e-7',
      nudge: '-0.25',
      length: '1',
      octave: '0',
      muted: '1',
      soloed: '0',
      manual: '1',
      fromPattern: '0',
      banks: '1',
      seq: '0,0,12',
      played: 'x.x.',
    });
  });
});

describe('number forms', () => {
  const reals = [
    [0.2, '0.2'],
    [1, '1'],
    [0, '0'],
    [-0.5, '-0.5'],
    [1e-7, '1e-7'],
    [1e21, '1e+21'],
    [123456.789, '123456.789'],
    [NaN, '-'],
    [Infinity, '-'],
    [undefined, '-'],
    [null, '-'],
    ['0.25', '0.25'],
    ['abc', '-'],
  ];
  for (const [value, text] of reals)
    test(`real ${String(value)} is written ${text}`, () => assert.equal(real(value), text));

  const seeds = [
    [1, '1'],
    [-1, '4294967295'],
    [2 ** 32 + 5, '5'],
    [3.9, '3'],
    [NaN, '1'],
    ['12', '12'],
  ];
  for (const [value, text] of seeds)
    test(`seed ${String(value)} is written ${text}`, () => assert.equal(seedWord(value), text));
});

describe('key pool', () => {
  test("notes of the song's key from low to high, the ring set's own scale left out", () => {
    const song = createModel().song;
    assert.deepEqual(keyPool(song, 60, 72), [60, 62, 64, 65, 67, 69, 71, 72]);
    assert.deepEqual(keyPool({ ...song, root: 9, scale: 5 }, 55, 70), [55, 57, 60, 62, 64, 67, 69]);
    assert.deepEqual(keyPool(song, 72, 60), []);
  });
});
