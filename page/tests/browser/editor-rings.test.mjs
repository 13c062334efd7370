// The Rings tab in Chromium, against the bundled page and the fake native side.
import test from 'node:test';
import assert from 'node:assert/strict';
import { mkdirSync } from 'node:fs';
import { dirname, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import { decodeState } from '../support/browser.mjs';
import { editorPages, engineDoc, ringLines, item } from './editor-support.mjs';

const here = dirname(fileURLToPath(import.meta.url));
const ARTIFACTS = resolve(here, '../../test-artifacts');

const open = editorPages();

const hitsValue = (page) => page.locator('[data-stepper="Hits"] .stepper-value').innerText();
const stepperValue = (page, name) => page.locator(`[data-stepper="${name}"] .stepper-value`).innerText();
const stepperButton = (page, name, which) =>
  page.locator(`[data-stepper="${name}"] .stepper-btn`).nth(which === '‹' ? 0 : 1);
const undoEnabled = (page) => page.locator('.undo-btn').isEnabled();
const redoEnabled = (page) => page.locator('.redo-btn').isEnabled();

// Reads each ring's outer and inner radius back from the drawn path of its first segment.
async function drawnRadii(page) {
  return page.$$eval('.ring-drawing g.ring-band', (groups) =>
    groups.map((g) => {
      const d = g.querySelector('path').getAttribute('d');
      const nums = d.match(/-?\d+\.\d+/g).map(Number);
      const [mx, my] = nums;
      const l = d
        .slice(d.indexOf('L') + 1)
        .match(/-?\d+\.\d+/g)
        .map(Number);
      return {
        R: Math.hypot(mx - 60, my - 60),
        r: Math.hypot(l[0] - 60, l[1] - 60),
        twoDecimals: /^M-?\d+\.\d\d -?\d+\.\d\dA/.test(d),
      };
    }),
  );
}

test('16 drum rings are drawn in bands of 3.125 units, pads split into the group of the selected ring', async () => {
  const { page, pageErrors } = await open();
  const radii = await drawnRadii(page);
  assert.equal(radii.length, 16);
  radii.forEach(({ R, r, twoDecimals }, i) => {
    assert.ok(Math.abs(R - (58 - i * 3.125)) < 0.01, `ring ${i} outer radius ${R}`);
    // inner radius: R - b + g with g = min(1.4, 0.18 b)
    assert.ok(Math.abs(r - (R - 3.125 + 0.5625)) < 0.01, `ring ${i} inner radius ${r}`);
    assert.ok(twoDecimals, `ring ${i} path written with two decimals`);
  });
  assert.equal(await page.locator('.ring-drawing .ring-outline').getAttribute('r'), '58.90');

  const padRings = async (side) => page.$$eval(`.pads-${side} .pad`, (pads) => pads.map((p) => Number(p.dataset.ring)));
  assert.deepEqual(await padRings('left'), [0, 1, 2, 3]);
  assert.deepEqual(await padRings('right'), [4, 5, 6, 7]);
  await page.locator('.ring-row[data-ring="9"]').click();
  assert.deepEqual(await padRings('left'), [8, 9, 10, 11]);
  assert.deepEqual(await padRings('right'), [12, 13, 14, 15]);
  assert.deepEqual(pageErrors, []);
  await page.context().close();
});

test('pressing the drawing selects the ring under the pointer, and selecting never makes an undo entry', async () => {
  const { page } = await open();
  const box = await page.locator('.ring-drawing').boundingBox();
  const k = box.width / 122;
  // The middle of ring 2's band, straight above the centre.
  const at = (ring) => ({ x: box.x + 61 * k, y: box.y + (61 - (58 - (ring + 0.5) * 3.125)) * k });
  const ways = [
    [
      'the drawing',
      async () => {
        const p = at(2);
        await page.mouse.click(p.x, p.y);
      },
      2,
    ],
    ['a pad', () => page.locator('.pad[data-ring="1"]').click(), 1],
    ['a list row', () => page.locator('.ring-row[data-ring="12"]').click(), 12],
    ['the card select', () => page.locator('.card .ring-select').selectOption('6'), 6],
  ];
  for (const [how, act, want] of ways) {
    await act();
    assert.equal(await page.locator('.ring-row.on').getAttribute('data-ring'), String(want), how);
    assert.equal(await undoEnabled(page), false, `selecting by ${how} is not undoable`);
  }
  // The hub and the space outside the rings select nothing.
  await page.mouse.click(box.x + 61 * k, box.y + 61 * k);
  assert.equal(await page.locator('.ring-row.on').getAttribute('data-ring'), '6');
  const notes = await page.evaluate(() =>
    window.__fakeNative.log.filter((e) => e.type === 'setstate' && e.key === 'note').map((e) => e.value),
  );
  assert.ok(notes.includes('38 100') && notes.includes('38 0'), `the Snare ring auditioned: ${notes}`);
  await page.context().close();
});

test('a Hits stepper dragged up 35 px from 4 gives 8, as one undo entry', async () => {
  const { page } = await open();
  const box = await page.locator('[data-stepper="Hits"] .stepper-value').boundingBox();
  const x = box.x + box.width / 2;
  const y = box.y + box.height / 2;
  await page.mouse.move(x, y);
  await page.mouse.down();
  await page.mouse.move(x, y - 5);
  assert.equal(await hitsValue(page), '4', 'nothing happens within 6 px');
  for (let dy = 10; dy <= 35; dy += 5) await page.mouse.move(x, y - dy);
  assert.equal(await hitsValue(page), '8');
  assert.equal(await undoEnabled(page), false, 'no undo entry while dragging');
  await page.mouse.up();
  assert.equal(await hitsValue(page), '8');
  assert.equal(await undoEnabled(page), true);
  const doc = await engineDoc(page, { ring: 0, items: { hits: 8 } });
  assert.equal(item(ringLines(doc)[0], 'hits'), '8');
  await page.locator('.undo-btn').click();
  assert.equal(await hitsValue(page), '4');
  assert.equal(await undoEnabled(page), false, 'the whole drag was one entry');

  // Dragging back to the start leaves nothing to undo.
  await page.mouse.move(x, y);
  await page.mouse.down();
  for (let dy = 10; dy <= 35; dy += 5) await page.mouse.move(x, y - dy);
  for (let dy = 30; dy >= 0; dy -= 5) await page.mouse.move(x, y - dy);
  await page.mouse.up();
  assert.equal(await hitsValue(page), '4');
  assert.equal(await undoEnabled(page), false);

  // A drag that starts on "›" and is released on it again: the release's click is swallowed.
  const more = await stepperButton(page, 'Hits', '›').boundingBox();
  const bx = more.x + more.width / 2;
  const by = more.y + more.height / 2;
  await page.mouse.move(bx, by);
  await page.mouse.down();
  for (let dy = 10; dy <= 35; dy += 5) await page.mouse.move(bx, by - dy);
  await page.mouse.move(bx, by - 14);
  await page.mouse.up();
  await page.waitForTimeout(50);
  assert.equal(await hitsValue(page), '5', 'start 4, round(1.4) up, and no click on top');

  // Released above the window: the drag still ends, at the top of the range, as one entry.
  await page.locator('.undo-btn').click();
  const { y: top } = await page.locator('[data-stepper="Hits"] .stepper-value').boundingBox();
  await page.mouse.move(x, top + 10);
  await page.mouse.down();
  for (let dy = 10; dy <= 300; dy += 30) await page.mouse.move(x, top + 10 - dy);
  await page.mouse.move(x, -40);
  await page.mouse.up();
  assert.equal(await hitsValue(page), '16');
  await engineDoc(page, { ring: 0, items: { hits: 16 } });
  await page.locator('.undo-btn').click();
  assert.equal(await hitsValue(page), '4', 'one entry, and the drag is over: edits commit again');

  // The window loses focus in the middle of a drag (another window comes up): the drag ends there.
  await page.mouse.move(x, top + 10);
  await page.mouse.down();
  for (let dy = 10; dy <= 20; dy += 5) await page.mouse.move(x, top + 10 - dy);
  assert.equal(await hitsValue(page), '6');
  await page.evaluate(() => window.dispatchEvent(new Event('blur')));
  await page.mouse.move(x, top + 10 - 60);
  await page.mouse.up();
  assert.equal(await hitsValue(page), '6', 'moves after the loss change nothing');
  assert.equal(await undoEnabled(page), true);
  await page.context().close();
});

test('steps below the hits and rotation clamp both', async () => {
  const { page } = await open();
  for (let i = 0; i < 5; i++) await stepperButton(page, 'Rotation', '›').click();
  assert.equal(await stepperValue(page, 'Rotation'), '5');
  for (let i = 0; i < 13; i++) await stepperButton(page, 'Steps', '‹').click();
  assert.deepEqual(
    [await stepperValue(page, 'Steps'), await hitsValue(page), await stepperValue(page, 'Rotation')],
    ['3', '3', '2'],
  );
  assert.equal(await stepperButton(page, 'Steps', '‹').isEnabled(), true);
  await stepperButton(page, 'Steps', '‹').click();
  assert.equal(await stepperButton(page, 'Steps', '‹').isEnabled(), false, 'no fewer than 2 steps');
  const line = ringLines(await engineDoc(page, { ring: 0, items: { steps: 2 } }))[0];
  assert.deepEqual([item(line, 'steps'), item(line, 'hits'), item(line, 'rotation')], ['2', '2', '1']);
  await page.context().close();
});

test('rotation turns a fixed step list and keeps it; hits drop it for the Euclidean pattern', async () => {
  const ui = JSON.stringify({
    version: 1,
    song: { kind: 'drums' },
    euclid: {
      drums: {
        rings: [{ note: 36, hits: 2, steps: 5, rotation: 1, played: [true, true, false, false, false] }],
        selected: 0,
        swing: 0,
      },
    },
  });
  const { page } = await open({ ui });
  await page.waitForFunction(
    () => document.querySelector('.ring-row[data-ring="0"] .ring-hs')?.textContent === '2 / 5',
  );
  await stepperButton(page, 'Rotation', '›').click();
  await stepperButton(page, 'Rotation', '›').click();
  let line = ringLines(await engineDoc(page, { ring: 0, items: { rotation: 3 } }))[0];
  assert.deepEqual([item(line, 'rotation'), item(line, 'played')], ['3', '..xx.']);
  await stepperButton(page, 'Rotation', '‹').click();
  line = ringLines(await engineDoc(page, { ring: 0, items: { rotation: 2 } }))[0];
  assert.equal(item(line, 'played'), '.xx..');
  await stepperButton(page, 'Hits', '›').click();
  line = ringLines(await engineDoc(page, { ring: 0, items: { hits: 3 } }))[0];
  assert.equal(item(line, 'played'), '', 'a rhythm edit returns to the Euclidean pattern');
  await page.context().close();
});

test('mute and solo toggles flip the ring without selecting it and reach the plug-in', async () => {
  const { page } = await open();
  const row = page.locator('.ring-row[data-ring="2"]');
  await row.locator('.tgl-muted').click();
  assert.match(await row.getAttribute('class'), /muted/);
  assert.equal(await page.locator('.ring-row.on').getAttribute('data-ring'), '0', 'the selection stays');
  assert.equal(await page.locator('.ring-drawing g.ring-band[data-ring="2"]').getAttribute('opacity'), '0.3');
  await page.locator('.ring-row[data-ring="6"] .tgl-soloed').click();
  await page.locator('.card .tgl-soloed').click();
  const doc = await engineDoc(page, { ring: 0, items: { soloed: 1 } });
  const rings = ringLines(doc);
  assert.equal(item(rings[2], 'muted'), '1');
  assert.equal(item(rings[6], 'soloed'), '1');
  assert.equal(item(rings[0], 'soloed'), '1');
  const params = await page.evaluate(() => window.__fakeNative.sent('setparam'));
  assert.ok(
    params.some((p) => p.index === 4 + 6 * 2 + 5 && p.value === 1),
    'ring 3 mute parameter',
  );
  await page.locator('.ring-row[data-ring="2"] .tgl-muted').click();
  assert.doesNotMatch(await page.locator('.ring-row[data-ring="2"]').getAttribute('class'), /muted/);
  await page.context().close();
});

test('each edit reaches the plug-in as its parameter in a gesture, then the engine document', async () => {
  const { page } = await open();
  await page.evaluate(() => {
    window.__fakeNative.log.length = 0;
  });
  await stepperButton(page, 'Hits', '›').click();
  await engineDoc(page, { ring: 0, items: { hits: 5 } });
  const log = await page.evaluate(() => window.__fakeNative.log);
  const kinds = log.map((e) =>
    e.type === 'setstate' ? `setstate ${e.key}` : e.type === 'plugin' ? 'plugin' : `${e.type} ${e.index}`,
  );
  const first = kinds.indexOf('editparam 4');
  assert.ok(first >= 0, `a gesture on ring 1 hits: ${kinds}`);
  assert.equal(kinds[first + 1], 'setparam 4');
  assert.ok(kinds.indexOf('setstate engine') > first + 1, 'then the engine document');
  assert.equal(log[first].started, true);
  assert.equal(log[first + 1].value, 5);
  const doc = decodeState(log.find((e) => e.type === 'setstate' && e.key === 'engine').value).split('\n');
  assert.equal(doc[0], 'rotanova 1');
  assert.equal(item(ringLines(doc)[0], 'hits'), '5');
  await page.context().close();
});

test('the Note select swaps the notes of pads and rings together', async () => {
  const { page } = await open();
  await page.locator('[data-select="Note"]').selectOption('38');
  assert.equal(await page.locator('.pad[data-ring="0"]').innerText(), 'Kick');
  assert.equal(await page.locator('.pad[data-ring="2"]').innerText(), 'Snare');
  assert.equal(await page.locator('[data-select="Note"]').inputValue(), '38');
  await page.locator('.ring-row[data-ring="2"]').click();
  assert.equal(await page.locator('[data-select="Note"]').inputValue(), '36', 'the Snare ring took the old note');
  const rings = ringLines(await engineDoc(page, { ring: 2, items: { note: 36 } }));
  assert.deepEqual([item(rings[0], 'note'), item(rings[2], 'note')], ['38', '36']);
  assert.deepEqual([item(rings[0], 'hits'), item(rings[2], 'hits')], ['4', '2'], 'the rhythms stay with their sounds');
  const ui = JSON.parse((await page.evaluate(() => window.__fakeNative.uiDocuments())).at(-1));
  assert.deepEqual(
    ui.song.pads.slice(0, 3).map((p) => [p.label, p.note]),
    [
      ['Kick', 38],
      ['Rim', 37],
      ['Snare', 36],
    ],
  );
  // A note no ring has: the pad goes along with the ring, and no ring is added or lost.
  await page.locator('[data-select="Note"]').selectOption('60');
  assert.equal(await page.locator('.ring-row[data-ring="2"] .ring-name').innerText(), 'Snare');
  assert.equal(await page.locator('[data-select="Note"]').inputValue(), '60');
  assert.equal(await page.locator('.ring-row').count(), 16);
  await page.context().close();
});

test("a new key, scale or octave moves the melodic rings to their degrees' notes in it", async () => {
  const { page, pageErrors } = await open();
  await page.locator('.kind-btn[data-kind="melodic"]').click();
  await page.waitForSelector('[data-select="Key"]');
  const ringName = (i) => page.locator(`.ring-row[data-ring="${i}"] .ring-name`).innerText();
  const cases = [
    { select: 'Key', label: 'D', names: ['I · D3', 'III · F#3'], notes: ['62', '66'] },
    { select: 'Scale', label: 'Nat Minor', names: ['I · D3', 'III · F3'], notes: ['62', '65'] },
    { select: 'Octave', label: 'C4', names: ['I · D4', 'III · F4'], notes: ['74', '77'] },
  ];
  for (const c of cases) {
    await page.selectOption(`[data-select="${c.select}"]`, { label: c.label });
    assert.deepEqual([await ringName(0), await ringName(2)], c.names, c.select);
    const rings = ringLines(await engineDoc(page, { ring: 2, items: { note: Number(c.notes[1]) } }));
    assert.deepEqual([item(rings[0], 'note'), item(rings[2], 'note')], c.notes, c.select);
  }
  assert.deepEqual(pageErrors, []);
  await page.context().close();
});

test('undo and redo walk the edits back and forth, and a new edit drops the redo', async () => {
  const { page } = await open();
  await stepperButton(page, 'Hits', '›').click();
  await stepperButton(page, 'Steps', '›').click();
  assert.deepEqual([await hitsValue(page), await stepperValue(page, 'Steps')], ['5', '17']);
  await page.locator('.ring-row[data-ring="3"]').click(); // a selection in between changes nothing
  await page.locator('.undo-btn').click();
  assert.equal(await page.locator('.ring-row[data-ring="0"] .ring-hs').innerText(), '5 / 16');
  assert.equal(await page.locator('.ring-row.on').getAttribute('data-ring'), '3', 'undo keeps the selection');
  await page.locator('.undo-btn').click();
  assert.equal(await page.locator('.ring-row[data-ring="0"] .ring-hs').innerText(), '4 / 16');
  assert.equal(await undoEnabled(page), false);
  await page.locator('.redo-btn').click();
  assert.equal(await page.locator('.ring-row[data-ring="0"] .ring-hs').innerText(), '5 / 16');
  const rings = ringLines(await engineDoc(page, { ring: 0, items: { hits: 5 } }));
  assert.equal(item(rings[0], 'hits'), '5', 'an undo or redo is sent like an edit');
  await stepperButton(page, 'Hits', '›').click(); // ring 3 now
  assert.equal(await redoEnabled(page), false);
  // A change from the host is not recorded: undo goes back to the state before the last page edit.
  await engineDoc(page, { ring: 3, items: { hits: 1 } });
  await page.waitForTimeout(800); // the glue ignores the host's echo of what the page sent within 700 ms
  await page.evaluate(() => window.__fakeNative.hostParameter(4, 9));
  await page.waitForFunction(
    () => document.querySelector('.ring-row[data-ring="0"] .ring-hs').textContent === '9 / 16',
  );
  await page.locator('.undo-btn').click();
  assert.equal(await page.locator('.ring-row[data-ring="3"] .ring-hs').innerText(), '0 / 16');
  await page.context().close();
});

test('a length chip pressed while recording writes the beat that plays; the shown bank follows', async () => {
  const { page } = await open();
  const native = (fn, ...args) => page.evaluate(([f, a]) => window.__fakeNative[f](...a), [fn, args]);
  await page.locator('.bank-add').click();
  assert.equal(await page.locator('.bank-btn.on').innerText(), '2', 'the new bank is shown');
  await page.locator('.bank-btn[data-bank="0"]').click();
  await page.locator('.rec-btn').click();
  const previews = await page.evaluate(() =>
    window.__fakeNative.log.filter((e) => e.type === 'setstate' && e.key === 'preview').map((e) => e.value),
  );
  assert.deepEqual(previews, ['1'], 'recording starts the preview');
  assert.match(await page.locator('.rec-btn').getAttribute('class'), /is-on/);
  await native('hostParameter', 3, 2);
  await native('hostParameter', 2, 37); // beat 9 of bank 1
  await page.locator('.chip[data-chip="8"]').click();
  await page.locator('.chip[data-chip="8"]').click();
  assert.equal(await page.locator('.beat[data-beat="9"]').innerText(), '8', 'a recorded chip never empties the beat');
  assert.match(await page.locator('.beat[data-beat="9"]').getAttribute('class'), /set/);
  assert.equal(await stepperValue(page, 'Steps'), '16', 'while recording the chip leaves the ring length alone');
  await native('hostParameter', 2, 64 + 22); // beat 21, in bank 2
  await page.waitForFunction(() => document.querySelector('.bank-btn.on')?.textContent === '2');
  await page.locator('.chip[data-chip="4"]').click();
  const doc = await engineDoc(page, { line: 'lengths banks=2 seq=0,0,0,0,0,0,0,0,0,8,0,0,0,0,0,0,0,0,0,0,0,4' });
  const lengths = doc.find((l) => l.startsWith('lengths '));
  assert.equal(lengths, 'lengths banks=2 seq=0,0,0,0,0,0,0,0,0,8,0,0,0,0,0,0,0,0,0,0,0,4');
  assert.ok(doc.includes('minSteps 128'), 'the engine plays every bank while recording');
  assert.match(await page.locator('.beat[data-beat="21"]').getAttribute('class'), /now/);
  await page.locator('.rec-btn').click();
  assert.doesNotMatch(await page.locator('.rec-btn').getAttribute('class'), /is-on/);
  await page.context().close();
});

test('the clear dialog asks for one bank or all with two banks, and clears only on a choice', async () => {
  const { page } = await open();
  const dialog = page.locator('.wk-dialog');
  const answer = async (label) => {
    await page.locator('.len-clear').click();
    await dialog.waitFor();
    const title = await dialog.locator('h2').innerText();
    const buttons = await dialog.locator('button').allInnerTexts();
    await dialog.locator('button', { hasText: label }).click();
    await dialog.waitFor({ state: 'detached' });
    return { title, buttons };
  };
  const beatText = (m) => page.locator(`.beat[data-beat="${m}"]`).innerText();

  await page.locator('.beat[data-beat="2"]').click();
  assert.equal(await beatText(2), '16');
  let seen = await answer('Cancel');
  assert.equal(seen.title, 'Clear the lengths of all rings? The rings play their own length again there.');
  assert.deepEqual(seen.buttons, ['Clear', 'Cancel']);
  assert.equal(await beatText(2), '16', 'Cancel keeps the beats');
  await answer('Clear');
  assert.equal(await beatText(2), '');
  assert.equal(await page.locator('.len-clear').count(), 0, 'nothing left to clear');

  await page.locator('.beat[data-beat="1"]').click();
  await page.locator('.bank-add').click();
  await page.locator('.beat[data-beat="20"]').click();
  seen = await answer('This bank (2)');
  assert.deepEqual(seen.buttons, ['This bank (2)', 'All banks', 'Cancel']);
  assert.equal(await beatText(20), '');
  await page.locator('.bank-btn[data-bank="0"]').click();
  assert.equal(await beatText(1), '16', 'the other bank keeps its beat');
  await page.locator('.bank-btn[data-bank="1"]').click();
  await page.locator('.beat[data-beat="17"]').click();
  await answer('All banks');
  assert.equal(await page.locator('.len-clear').count(), 0);

  // A Manual ring's dialog names the ring.
  await page.locator('.manual-btn').click();
  await page.locator('.beat[data-beat="19"]').click();
  seen = await answer('Cancel');
  assert.equal(seen.title, 'Clear the lengths of Kick? The rings play their own length again there.');
  await page.context().close();
});

test('the playhead marks each ring at its position, turns the hand and hides it with no step', async () => {
  const { page } = await open();
  // Every ring with hits plays 8 steps long from beat 1 on: the shared sequence is [8].
  await page.locator('.pen-btn').click();
  await page.locator('.chip[data-chip="8"]').click();
  await page.locator('.beat[data-beat="0"]').click();
  assert.equal(await page.locator('.beat[data-beat="0"]').innerText(), '8');
  const marks = () =>
    page.$$eval('.ring-drawing g.ring-band', (groups) =>
      groups.map((g) => {
        const fills = [...g.querySelectorAll('path')].map((p) => p.getAttribute('fill'));
        const counts = new Map();
        for (const f of fills) counts.set(f, (counts.get(f) || 0) + 1);
        // The marked segment is the one whose colour no other segment of the ring has.
        return fills.findIndex((f) => counts.get(f) === 1 && fills.length > 2);
      }),
    );
  await page.evaluate(() => window.__fakeNative.hostParameter(2, 69)); // 69 mod 64 = 5
  const marked = await marks();
  assert.equal(marked[0], -1, 'the Kick plays 8 steps, not its own 16: no current segment');
  assert.equal(marked[2], -1, 'the Snare likewise');
  assert.equal(marked[1], 5, 'a placeholder ring keeps its own length');
  assert.equal(
    await page.locator('.ring-drawing .ring-band[data-ring="1"] path').nth(5).getAttribute('fill'),
    '#ffbcbc',
    'lighter: 45 % of the colour over white',
  );
  assert.equal(
    await page.locator('.ring-hand').getAttribute('transform'),
    'rotate(247.50 60 60)',
    'the selected ring: (5 + 0.5) / 8 of a turn',
  );
  assert.equal(await page.locator('.ring-hand').getAttribute('visibility'), 'visible');
  assert.match(await page.locator('.beat[data-beat="1"]').getAttribute('class'), /now/);
  await page.evaluate(() => window.__fakeNative.hostParameter(2, -1));
  assert.equal(await page.locator('.ring-hand').getAttribute('visibility'), 'hidden');
  assert.deepEqual(
    (await marks()).filter((m) => m >= 0),
    [],
    'no marks left',
  );
  await page.context().close();
});

test('a render rebuilds the panel around the drawing without taking the drawing out of the document', async () => {
  const { page } = await open();
  await page.evaluate(() => {
    window.drawingBefore = document.querySelector('.ring-drawing');
    window.moved = [];
    new MutationObserver((records) => {
      for (const r of records)
        for (const n of r.removedNodes) if (n.contains?.(window.drawingBefore)) window.moved.push(n.className);
    }).observe(document.querySelector('.editor-panel'), { childList: true, subtree: true });
  });
  const rowBefore = await page.evaluate(() => {
    window.rowBefore = document.querySelector('.ring-row');
    return true;
  });
  assert.ok(rowBefore);
  await stepperButton(page, 'Hits', '›').click();
  await page.locator('.ring-row[data-ring="2"]').click();
  const result = await page.evaluate(() => ({
    same: document.querySelector('.ring-drawing') === window.drawingBefore,
    moved: window.moved,
    rowRebuilt: document.querySelector('.ring-row') !== window.rowBefore && !window.rowBefore.isConnected,
  }));
  assert.deepEqual(result, { same: true, moved: [], rowRebuilt: true });
  await page.context().close();
});

test('screenshots of the Rings tab with Controls open, drums and melodic', async () => {
  mkdirSync(ARTIFACTS, { recursive: true });
  const { page, pageErrors } = await open();
  await page.locator('.controls-toggle').click();
  assert.equal(await page.locator('.controls-body [data-slider]').count(), 5);
  await page.evaluate(() => window.__fakeNative.hostParameter(2, 6));
  await page.screenshot({ path: resolve(ARTIFACTS, 'editor-rings-drums.png') });
  await page.locator('.kind-btn[data-kind="melodic"]').click();
  await page.waitForSelector('[data-select="Key"]');
  assert.equal(await page.locator('.ring-row').count(), 8);
  assert.equal(await page.locator('.controls-body [data-slider]').count(), 6, 'melodic rings add Octave');
  await page.evaluate(() => window.__fakeNative.hostParameter(2, 6));
  await page.screenshot({ path: resolve(ARTIFACTS, 'editor-rings-melodic.png') });
  const stored = await page.evaluate(() => window.__fakeNative.storage.get('kestroveEuclidMore'));
  assert.equal(stored, btoa('1'), 'the fold state is kept in the window storage');
  assert.deepEqual(pageErrors, []);
  await page.context().close();
});
