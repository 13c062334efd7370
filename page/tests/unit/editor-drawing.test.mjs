import test from 'node:test';
import assert from 'node:assert/strict';
import {
  ringAtPoint,
  segmentPath,
  ringRadii,
  bandOf,
  mixColour,
  ringShades,
  ringColour,
} from '../../src/editor/ring-drawing.js';
import { UndoHistory, snapshotOf, UNDO_LIMIT } from '../../src/editor/undo.js';

test('a press on the drawing finds the ring under it, at any displayed size', () => {
  // A drawing shown 244 px wide: 2 px per unit; the centre is at (122, 122) px.
  const cases = [
    { name: 'outer edge of ring 0', x: 122, y: 122 - 2 * 57.9, count: 16, want: 0 },
    { name: 'middle of ring 2', x: 122 + 2 * (58 - 2.5 * 3.125), y: 122, count: 16, want: 2 },
    { name: 'innermost ring', x: 122, y: 122 + 2 * (58 - 15.5 * 3.125), count: 16, want: 15 },
    { name: 'the hub', x: 122, y: 122, count: 16, want: -1 },
    { name: 'outside the rings', x: 122 - 2 * 59, y: 122, count: 16, want: -1 },
    { name: 'beyond 60 units', x: 2, y: 2, count: 16, want: -1 },
    { name: 'two rings, each 25 wide', x: 122, y: 122 - 2 * 30, count: 2, want: 1 },
  ];
  for (const c of cases) assert.equal(ringAtPoint(c.x, c.y, 244, c.count), c.want, c.name);
  assert.equal(ringAtPoint(61, 61 - 57, 122, 16), 0, 'one pixel per unit');
  assert.equal(ringAtPoint(10, 10, 0, 16), -1, 'a drawing not laid out yet');
});

test('bands, gaps and segments follow the drawing rules', () => {
  assert.deepEqual(bandOf(16), { b: 3.125, g: 0.5625 });
  assert.deepEqual(bandOf(2), { b: 25, g: 1.4 });
  assert.deepEqual(ringRadii(1, 16), { R: 54.875, r: 52.3125 });
  // Four steps: the angular gap is 2.2 degrees, so segment 0 runs from 1.1 to 88.9 degrees.
  const d = segmentPath(58, 50, 0, 4);
  assert.equal(d, 'M61.11 2.01A58.00 58.00 0 0 1 117.99 58.89L109.99 59.04A50.00 50.00 0 0 0 60.96 10.01Z');
  // Two steps: each segment is just under half a circle, drawn as the short arc.
  assert.match(segmentPath(58, 50, 1, 2), /A58\.00 58\.00 0 0 1/);
  // 64 steps: the gap is 0.2 of a step, 1.125 degrees.
  const [x, y] = segmentPath(58, 50, 0, 64).slice(1).split(/[ A]/).map(Number);
  assert.ok(Math.abs((Math.atan2(x - 60, 60 - y) * 180) / Math.PI - 0.5625) < 0.01);
});

test('segment colours: the ring colour, a dark tint, lighter and white at the playhead', () => {
  assert.equal(ringColour(0), '#5fe3b5');
  assert.equal(ringColour(17), '#ff6b6b');
  assert.equal(mixColour('#ffffff', '#000000', 0.2), '#333333');
  assert.deepEqual(ringShades('#5fe3b5'), {
    hit: '#5fe3b5',
    rest: mixColour('#5fe3b5', '#10141a', 0.2),
    restNow: mixColour('#5fe3b5', '#ffffff', 0.45),
    hitNow: '#ffffff',
  });
  assert.equal(mixColour('#5fe3b5', '#10141a', 0.2), '#203d39');
});

test('undo records edits, not selections, and keeps at most 100 entries', () => {
  const set = { rings: [{ hits: 1 }], selected: 0, swing: 0 };
  const h = new UndoHistory();
  h.take(set);
  set.selected = 3;
  assert.equal(h.record(set), false, 'a new selection alone is no edit');
  assert.equal(snapshotOf(set).includes('selected'), false);
  for (let i = 2; i <= UNDO_LIMIT + 5; i++) {
    set.rings[0].hits = i;
    assert.equal(h.record(set), true);
  }
  assert.equal(h.undo.length, UNDO_LIMIT);
  const back = h.step(set, true);
  assert.equal(back.rings[0].hits, UNDO_LIMIT + 4);
  assert.equal(back.selected, 3, 'the selection of the moment is kept');
  assert.equal(h.redo.length, 1);
  const forth = h.step(back, false);
  assert.equal(forth.rings[0].hits, UNDO_LIMIT + 5);
  h.step(forth, true);
  set.rings[0].hits = 0;
  h.record(set);
  assert.equal(h.redo.length, 0, 'a new edit empties the redo stack');
  const empty = new UndoHistory();
  assert.equal(empty.step(set, true), null);
});
