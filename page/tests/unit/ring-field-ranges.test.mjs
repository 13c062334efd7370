// The ring card offers, and the clip writer plays, each ring field over the range the ring
// field table gives it (ring-fields.json, written from the plug-in's table): the card is built
// on a stand-in document and every control's ends are read back. A control the cases do not
// know fails too.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { installFakeDocument } from '../support/fake-dom.mjs';
import { RING_FIELD, MAX_BANKS, activePattern, createModel, activeRingSet } from '../../src/model/index.js';
import { buildSteppers } from '../../src/editor/card-steppers.js';
import { buildControls } from '../../src/editor/ring-controls.js';
import { LENGTH_CHIPS } from '../../src/editor/length-seq.js';
import { clipNotes } from '../../src/clip-writer/clip-notes.js';

let removeDocument;
before(() => {
  removeDocument = installFakeDocument();
});
after(() => removeDocument());

const editor = (kind) => ({ kind, controlsOpen: true, setControlsOpen() {}, commit() {}, render() {} });

// A melodic ring (every control shows) whose numbers all lie past one end of every range;
// it sends a controller, so the Rest choice shows too.
const ringPast = (beyond) => ({
  ...Object.fromEntries(
    ['note', 'hits', 'steps', 'rotation', 'velocity', 'velocityTo', 'accent', 'accentTo']
      .concat(['chance', 'ratchet', 'humanize', 'nudge', 'length', 'octave'])
      .map((key) => [key, beyond]),
  ),
  cc: 7,
});

function card(ring) {
  const ed = editor('melodic');
  const root = document.createElement('div');
  root.append(buildSteppers(ed, ring), buildControls(ed, ring));
  return root;
}

const one = (root, what, match) => {
  const found = root.findAll(match);
  assert.equal(found.length, 1, `${what}: one control`);
  return found[0];
};

test("the card's steppers run over their fields' ranges", () => {
  const cases = [
    ['Hits', 'hits'],
    ['Steps', 'steps'],
    ['Rotation', 'rotation'],
    ['Ratchet', 'ratchet'],
    ['Length', 'length'],
  ];
  const labels = (el) => el.getAttribute('data-stepper');
  assert.deepEqual(card(ringPast(0)).findAll(labels).map(labels).sort(), cases.map(([label]) => label).sort());
  for (const [label, key] of cases) {
    const { minimum, maximum } = RING_FIELD[key];
    // Past each end: the end shown, the button outwards off, the one inwards a step in.
    for (const [beyond, end, outwards, inwards, step] of [
      [1e6, maximum, 1, 0, -1],
      [-1e6, minimum, 0, 1, +1],
    ]) {
      const ring = ringPast(beyond);
      const stepper = one(card(ring), label, (el) => el.getAttribute('data-stepper') === label);
      const [row] = stepper.findAll((el) => el.className === 'stepper-row');
      const buttons = row.findAll((el) => el.tagName === 'BUTTON');
      const shown = row.findAll((el) => el.className === 'stepper-value')[0].textContent;
      const what = `${label} past ${beyond > 0 ? 'the top' : 'the bottom'}`;
      assert.equal(Number(shown), end, `${what}: shows the table's end`);
      assert.equal(buttons[outwards].disabled, true, `${what}: no step further out`);
      buttons[inwards].fire('click');
      assert.equal(ring[key], end + step, `${what}: a step in from the end`);
    }
  }
});

test("the card's sliders run over their fields' ranges", () => {
  const cases = [
    ['Velocity', 'thumb-a', 'velocity'],
    ['Velocity', 'thumb-b', 'velocityTo'],
    ['Accent', 'thumb-a', 'accent'],
    ['Accent', 'thumb-b', 'accentTo'],
    ['Chance', null, 'chance'],
    ['Humanize', null, 'humanize'],
    ['Nudge', null, 'nudge'],
    ['Octave', null, 'octave'],
  ];
  const labels = (el) => el.getAttribute('data-slider');
  assert.deepEqual(
    card(ringPast(0)).findAll(labels).map(labels).sort(),
    [...new Set(cases.map(([label]) => label))].sort(),
  );
  for (const [label, thumb, key] of cases) {
    const { minimum, maximum } = RING_FIELD[key];
    for (const [beyond, end, other] of [
      [1e6, 'max', 'min'],
      [-1e6, 'min', 'max'],
    ]) {
      const ring = ringPast(beyond);
      const slider = one(card(ring), label, (el) => el.getAttribute('data-slider') === label);
      const what = `${label} ${key} past the ${end}`;
      const input = one(slider, what, (el) => el.tagName === 'INPUT' && (!thumb || el.className === thumb));
      assert.equal(input.value, input[end], `${what}: the thumb sits at the end`);
      for (const [position, want] of [
        [input.min, minimum],
        [input.max, maximum],
      ]) {
        input.value = position;
        input.fire('input');
        assert.ok(Math.abs(ring[key] - want) < 1e-9, `${what}: the ${other} end sets ${ring[key]}, not ${want}`);
      }
    }
  }
});

test("the card's output choices list their fields' ranges", () => {
  const root = card(ringPast(0));
  for (const key of ['channel', 'cc', 'ccRest']) {
    const select = one(root, key, (el) => el.tagName === 'SELECT' && el.className === `ring-output-${key}`);
    const values = select.findAll((el) => el.tagName === 'OPTION').map((option) => Number(option.value));
    const { minimum, maximum } = RING_FIELD[key];
    const every = Array.from({ length: maximum - minimum + 1 }, (_, i) => minimum + i);
    assert.deepEqual(values, every, key);
  }
});

test("the length section's banks and chip lengths lie within their fields' ranges", () => {
  assert.equal(MAX_BANKS, RING_FIELD.banks.maximum);
  for (const n of LENGTH_CHIPS) {
    assert.ok(n >= RING_FIELD.steps.minimum && n <= RING_FIELD.steps.maximum, `chip ${n} as steps`);
    assert.ok(n > RING_FIELD.seq.minimum && n <= RING_FIELD.seq.maximum, `chip ${n} as a length entry`);
  }
});

// One melodic ring of 64 steps with one hit at step 0, over eight bars: its note sounds for
// `length` steps (the last tick of the loop is the end of the note).
function melodicClip(fields) {
  const model = createModel();
  model.song.kind = 'melodic';
  model.song.melodyBars = 8;
  const ringSet = activeRingSet(model);
  ringSet.rings.forEach((ring, i) => {
    delete ring.fromPattern;
    Object.assign(ring, i === 0 ? { hits: 1, steps: 64, rotation: 0, chance: 1, octave: 0, ...fields } : { hits: 0 });
  });
  return clipNotes(model, { random: () => 0.5 });
}

test('the clip writer holds length and ratchet to their fields’ ranges', () => {
  const STEP = 24;
  const { length, ratchet } = RING_FIELD;
  const cases = [
    [{ length: length.maximum }, 1, STEP * length.maximum - 1],
    [{ length: 1e6 }, 1, STEP * length.maximum - 1],
    [{ length: -5 }, 1, STEP * length.minimum - 1],
    [{ ratchet: 1e6 }, ratchet.maximum, Math.round((0.8 * STEP) / ratchet.maximum)],
    [{ ratchet: -5 }, ratchet.minimum, STEP * length.minimum - 1],
  ];
  for (const [fields, count, noteLength] of cases) {
    const clip = melodicClip({ length: 1, ratchet: 1, ...fields });
    const what = JSON.stringify(fields);
    assert.equal(clip.notes.length, count, `${what}: notes`);
    for (const note of clip.notes) assert.equal(note.length, noteLength, `${what}: ticks a note`);
  }
});
