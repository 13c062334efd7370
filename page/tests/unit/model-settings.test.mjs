import { describe, test } from 'node:test';
import assert from 'node:assert/strict';
import {
  createModel,
  activePattern,
  patternOf,
  activeRingSet,
  uiState,
  restore,
  DRUM_PADS,
} from '../../src/model/index.js';

// A model with both ring sets, a few edits and a melody draft.
function editedModel() {
  const model = createModel({ kind: 'melodic', root: 7, melodyBars: 2 });
  const melodic = patternOf(model, 'melodic').euclid;
  melodic.rings[2].hits = 3;
  delete melodic.rings[2].fromPattern;
  melodic.rings[2].velocityTo = 0.5;
  const drums = patternOf(model, 'drums').euclid;
  drums.swing = 0.25;
  model.view = 'melody';
  model.presetAt = { 'rings:drums': 3 };
  model.melodyDraft = {
    steps: 32,
    pulses: 5,
    rotation: 0,
    low: 67,
    high: 79,
    motion: 'walk',
    seed: 9,
    noteSteps: 2,
    evolve: false,
    pattern: model.patterns.melodic,
  };
  return model;
}

describe('window settings document', () => {
  test('members come in their order, the draft without its tie to the pattern', () => {
    const doc = JSON.parse(uiState(editedModel()));
    assert.deepEqual(Object.keys(doc), ['version', 'song', 'view', 'presetAt', 'euclid', 'melody']);
    assert.equal(doc.version, 1);
    assert.deepEqual(Object.keys(doc.song), ['kind', 'root', 'scale', 'octave', 'channel', 'melodyBars', 'pads']);
    assert.deepEqual(
      doc.song.pads,
      DRUM_PADS.map((p) => ({ note: p.note, label: p.label })),
    );
    assert.equal(doc.melody.pattern, undefined);
    assert.equal(doc.melody.seed, 9);
    assert.equal(doc.euclid.melodic.rings[2].velocityTo, 0.5);
    assert.equal(doc.euclid.melodic.rings[3].velocityTo, undefined);
    assert.equal(doc.euclid.drums.swing, 0.25);
  });

  test('a new model stores both ring sets in their fresh shape, and reads them back unchanged', () => {
    const text = uiState(createModel());
    const doc = JSON.parse(text);
    assert.equal(doc.euclid.drums.rings.length, 16);
    assert.equal(doc.euclid.melodic.rings.length, 8);
    assert.equal(doc.melody, null);
    const model = createModel();
    assert.equal(restore(model, text), true);
    assert.equal(uiState(model), text);
  });

  test('a stored document of version 1 restores everything it holds', () => {
    const text = uiState(editedModel());
    const model = createModel();
    assert.equal(restore(model, text), true);
    assert.equal(uiState(model), text);
    assert.equal(model.melodyDraft.pattern, model.patterns.melodic);
    assert.equal(activePattern(model).loopLen, 768);
    assert.equal(activeRingSet(model).rings[2].hits, 3);
  });

  test('documents of another version change nothing', () => {
    for (const version of [2, 0, '1', undefined]) {
      const model = editedModel();
      const before = uiState(model);
      const doc = { ...JSON.parse(uiState(createModel())), version };
      assert.equal(restore(model, JSON.stringify(doc)), false, `version ${version}`);
      assert.equal(uiState(model), before);
    }
    for (const text of ['null', '[]', '3', '"x"']) assert.equal(restore(createModel(), text), false, text);
  });

  test("a document without a ring set (or with null) gets a fresh one, made for the document's song", () => {
    const model = editedModel();
    const doc = JSON.parse(uiState(createModel()));
    delete doc.euclid.melodic;
    doc.song.root = 2;
    doc.euclid.drums = { rings: [{ note: 36, hits: 7, steps: 16, rotation: 0 }], selected: 0, swing: 0 };
    assert.equal(restore(model, JSON.stringify(doc)), true);
    const melodic = model.patterns.melodic.euclid;
    assert.deepEqual(
      melodic.rings.map((ring) => [ring.note, ring.hits]),
      [62, 64, 66, 67, 69, 71, 73, 74].map((note, i) => [note, i === 0 ? 5 : 0]),
      'the edited melodic rings of the model before are gone',
    );
    doc.euclid.melodic = null;
    doc.song.scale = 0;
    assert.equal(restore(model, JSON.stringify(doc)), true);
    assert.equal(model.patterns.melodic.euclid.rings.length, 8);
    assert.equal(patternOf(model, 'drums').euclid.rings[0].hits, 7);
  });

  test('text that is not JSON throws and changes nothing', () => {
    const model = editedModel();
    const before = uiState(model);
    assert.throws(() => restore(model, '{version: 1'), SyntaxError);
    assert.throws(() => restore(model, ''), SyntaxError);
    assert.equal(uiState(model), before);
  });

  test('missing and unusable song members keep their values', () => {
    const model = editedModel();
    const doc = {
      version: 1,
      song: { kind: 'bass', root: 12, scale: 5, octave: 2.5, channel: NaN, melodyBars: 3, pads: [] },
      view: 'mixer',
    };
    assert.equal(restore(model, JSON.stringify(doc)), true);
    assert.deepEqual(
      [
        model.song.kind,
        model.song.root,
        model.song.scale,
        model.song.octave,
        model.song.channel,
        model.song.melodyBars,
      ],
      ['melodic', 7, 5, 0, 1, 2],
    );
    assert.equal(model.song.pads.length, 16, 'an empty kit is replaced by the standard one');
    assert.notEqual(model.song.pads, DRUM_PADS);
    assert.equal(model.view, 'rings');
    assert.deepEqual(model.presetAt, {});
    assert.equal(model.melodyDraft, null);
  });

  test('what notes played in do is stored only when set, and a document without it passes them through', () => {
    for (const input of [1, 2, 3]) {
      const model = editedModel();
      model.song.input = input;
      const text = uiState(model);
      assert.deepEqual(Object.keys(JSON.parse(text).song), [
        'kind',
        'root',
        'scale',
        'octave',
        'channel',
        'input',
        'melodyBars',
        'pads',
      ]);
      const back = createModel();
      assert.equal(restore(back, text), true);
      assert.equal(back.song.input, input);
      assert.equal(uiState(back), text);
      assert.equal(restore(back, uiState(editedModel())), true);
      assert.equal(back.song.input, 0, 'settings written without it');
    }
    for (const bad of [4, -1, 1.5, '1', null]) {
      const model = createModel();
      model.song.input = 2;
      assert.equal(restore(model, JSON.stringify({ version: 1, song: { input: bad } })), true);
      assert.equal(model.song.input, 2, `input ${bad} is not a value the page can work with`);
    }
  });

  test('a stored kit is taken over', () => {
    const model = createModel();
    const pads = [
      { note: 60, label: 'Conga' },
      { note: 36, label: 'Kick' },
    ];
    assert.equal(restore(model, JSON.stringify({ version: 1, song: { pads } })), true);
    assert.deepEqual(model.song.pads, pads);
    const ringSet = activeRingSet(model);
    assert.deepEqual(
      ringSet.rings.map((r) => r.note),
      [60, 36],
    );
    assert.deepEqual(
      ringSet.rings.map((r) => r.hits),
      [0, 4],
    );
  });
});
