import { describe, test } from 'node:test';
import assert from 'node:assert/strict';
import {
  MAX_RINGS,
  PARAMETER_LAYOUT,
  RING_CLAMP,
  RING_DEFAULTS,
  RING_FIELD,
  RING_FIELD_LIST,
  clampRingField,
  activePattern,
  createModel,
  activeRingSet,
} from '../../src/model/index.js';
import { EMPTY_RING_VALUES, PARAMETER, RING_FIELDS } from '../../src/glue/index.js';
import { engineText } from '../../src/glue/engine-text.js';

describe("ring fields from the plug-in's table", () => {
  test('every field has one key, a kind and a range that holds its default', () => {
    const kinds = ['integer', 'real', 'optionalReal', 'flag', 'lengthList', 'playedList', 'rate'];
    assert.equal(new Set(RING_FIELD_LIST.map((field) => field.key)).size, RING_FIELD_LIST.length);
    for (const field of RING_FIELD_LIST) {
      assert.ok(kinds.includes(field.kind), `${field.key}: kind ${field.kind}`);
      assert.ok(field.minimum <= field.maximum, `${field.key}: range`);
      assert.equal(RING_FIELD[field.key], field);
    }
  });

  // Hosts keep automation by index, and saved pages hold the defaults new rings took.
  test('the layout, the parameters and the defaults stay where they were', () => {
    assert.deepEqual(PARAMETER, {
      count: 100,
      swing: 0,
      channel: 1,
      playhead: 2,
      running: 3,
      ringFirst: 4,
      perRing: 6,
    });
    assert.equal(PARAMETER_LAYOUT.ringFirst + PARAMETER_LAYOUT.perRing * MAX_RINGS, PARAMETER_LAYOUT.count);
    assert.deepEqual(RING_FIELDS, ['hits', 'steps', 'rotation', 'velocity', 'chance', 'mute']);
    assert.deepEqual(EMPTY_RING_VALUES, [0, 16, 0, 1, 1, 0]);
    const defaults = {
      velocity: 1,
      accent: 0.2,
      chance: 1,
      ratchet: 1,
      humanize: 0,
      nudge: 0,
      length: 1,
      octave: 0,
      banks: 1,
    };
    assert.deepEqual(Object.entries(RING_DEFAULTS), Object.entries(defaults));
  });

  test('each field has its own clamp', () => {
    const played70 = Array.from({ length: 70 }, (_, i) => i % 2);
    const cases = [
      ['steps', 1, 2],
      ['steps', 100, 64],
      ['steps', 3.6, 4],
      ['steps', '7', 16],
      ['steps', NaN, 16],
      ['hits', -2, 0],
      ['rotation', 70, 63],
      ['ratchet', 0, 1],
      ['banks', 9, 8],
      ['velocity', 1.5, 1],
      ['velocity', null, 1],
      ['accent', undefined, 0.2],
      ['humanize', 0.5, 0.25],
      ['nudge', -1, -0.5],
      ['velocityTo', 2, 1],
      ['velocityTo', undefined, undefined],
      ['muted', 1, true],
      ['soloed', 0, false],
      ['seq', [3.4, 'x', 300, -1], [3, 0, 256, 0]],
      ['seq', '4,8', []],
      ['played', played70, played70.slice(0, 64).map(Boolean)],
      ['rate', '3/2', '3/2'],
      ['rate', 2, '2'],
      ['rate', '5', undefined],
      ['rate', '6/4', undefined],
    ];
    for (const [key, value, want] of cases) {
      assert.deepEqual(clampRingField(key, value), want, `${key} of ${JSON.stringify(value)}`);
      assert.deepEqual(RING_CLAMP[key](value), want);
    }
  });

  test("the page writes every ring field in the table's order, the optional ones only when set", () => {
    const model = createModel();
    const ringLines = () =>
      engineText(model)
        .split('\n')
        .filter((line) => line.startsWith('ring '));
    const keysOf = (line) =>
      line
        .split(' ')
        .slice(1)
        .map((item) => item.slice(0, item.indexOf('=')));
    const always = RING_FIELD_LIST.filter((field) => !field.optional).map((field) => field.key);
    assert.ok(ringLines().length > 0);
    for (const line of ringLines()) assert.deepEqual(keysOf(line), always);

    const ring = activeRingSet(model).rings[0];
    Object.assign(ring, { channel: 10, cc: 74, ccRest: 0, rate: '3/2' });
    assert.deepEqual(
      keysOf(ringLines()[0]),
      RING_FIELD_LIST.map((field) => field.key),
    );
  });
});
