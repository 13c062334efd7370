// The card's sliders and actions, and the melodic ring set, in Chromium against the bundled page.
import test from 'node:test';
import assert from 'node:assert/strict';
import { editorPages, engineDoc, ringLines, item } from './editor-support.mjs';

const open = editorPages();

// Moves a range input through the given positions and releases it, as a pointer drag does.
function slide(page, selector, positions) {
  return page.evaluate(
    ([sel, values]) => {
      const input = document.querySelector(sel);
      for (const v of values) {
        input.value = String(v);
        input.dispatchEvent(new Event('input', { bubbles: true }));
      }
      input.dispatchEvent(new Event('change', { bubbles: true }));
    },
    [selector, positions],
  );
}

test('sliders apply while moving and commit once on release', async () => {
  const { page } = await open();
  await page.locator('.controls-toggle').click();
  assert.equal(
    await page.locator('.controls-toggle').getAttribute('title'),
    'fold the controls away: the ring gets the room',
  );
  const nudge = '[data-slider="Nudge"]';
  assert.equal(await page.locator(`${nudge} input`).getAttribute('min'), '-100');
  await page.evaluate((sel) => {
    const input = document.querySelector(`${sel} input`);
    input.value = '40';
    input.dispatchEvent(new Event('input', { bubbles: true }));
  }, nudge);
  assert.equal(await page.locator(`${nudge} output`).innerText(), '+40%', 'a positive value of a two-sided slider');
  assert.equal(await page.locator('.undo-btn').isEnabled(), false, 'nothing is committed while the slider moves');
  await slide(page, `${nudge} input`, [30, 20, -10]);
  assert.equal(await page.locator(`${nudge} output`).innerText(), '-10%');
  assert.equal(await page.locator('.undo-btn').isEnabled(), true);
  assert.equal(item(ringLines(await engineDoc(page, { ring: 0, items: { nudge: -0.05 } }))[0], 'nudge'), '-0.05');
  await page.locator('.undo-btn').click();
  assert.equal(await page.locator(`${nudge} input`).inputValue(), '0', 'the whole move was one entry');
  assert.equal(await page.locator('.undo-btn').isEnabled(), false);

  await slide(page, '[data-slider="Humanize"] input', [100]);
  const doc = await engineDoc(page, { ring: 0, items: { humanize: 0.25 } });
  assert.equal(item(ringLines(doc)[0], 'humanize'), '0.25', "a slider runs up to its setting's top");
  await slide(page, '[data-slider="Swing"] input', [50]);
  assert.ok((await engineDoc(page, { line: 'swing 0.25' })).includes('swing 0.25'), 'swing 0..0.5');
  await page.context().close();
});

test('Range adds a second thumb from the current value and takes it away again', async () => {
  const { page } = await open({ storage: { kestroveEuclidMore: Buffer.from('1').toString('base64') } });
  const vel = page.locator('[data-slider="Velocity"]');
  assert.equal(await vel.locator('output').innerText(), '100%', 'the fold state comes from the window storage');
  await vel.locator('.range-btn').click();
  assert.equal(await vel.locator('input').count(), 2);
  assert.equal(await vel.locator('output').innerText(), '70–100%');
  assert.equal(
    await vel.getAttribute('title'),
    'how hard the hits play: each hit gets a value between the two, at random',
  );
  assert.equal(await vel.locator('.range-btn').getAttribute('title'), 'back to one value');
  let ring = ringLines(await engineDoc(page, { ring: 0, items: { velocityTo: 1 } }))[0];
  assert.deepEqual([item(ring, 'velocity'), item(ring, 'velocityTo')], ['0.7', '1']);
  await slide(page, '[data-slider="Velocity"] input.thumb-b', [40]);
  assert.equal(await vel.locator('output').innerText(), '40–70%', 'crossed thumbs show low to high');
  await vel.locator('.range-btn').click();
  assert.equal(await vel.locator('input').count(), 1);
  ring = ringLines(await engineDoc(page, { ring: 0, items: { velocityTo: '-' } }))[0];
  assert.deepEqual([item(ring, 'velocity'), item(ring, 'velocityTo')], ['0.7', '-']);
  // Accent near 0: the lower thumb stops at 0.
  await page.locator('[data-slider="Accent"] .range-btn').click();
  assert.equal(await page.locator('[data-slider="Accent"] output').innerText(), '0–20%');
  await page.context().close();
});

test('Randomize and Clear change only the selected ring', async () => {
  const { page } = await open();
  await page.locator('.ring-row[data-ring="1"]').click();
  await page.locator('.act-random').click();
  const [hits, steps] = (await page.locator('.ring-row[data-ring="1"] .ring-hs').innerText()).split(' / ').map(Number);
  assert.ok(hits >= 1 && hits <= steps - 1, `1..steps-1 hits: ${hits}`);
  await page.locator('.act-clear').click();
  assert.equal(await page.locator('.ring-row[data-ring="1"] .ring-hs').innerText(), '0 / 16');
  assert.equal(await page.locator('.ring-row[data-ring="0"] .ring-hs').innerText(), '4 / 16');
  assert.equal(await page.locator('.add-ring-btn').isEnabled(), false);
  assert.equal(await page.locator('.add-ring-btn').getAttribute('title'), 'every pad of the kit has its ring');
  assert.equal(await page.locator('.tab-btn[data-tab="melody"]').isEnabled(), false);
  await page.context().close();
});

test('melodic rings: a ring added on a free degree, removed when empty, never the last one', async () => {
  const { page } = await open();
  await page.locator('.kind-btn[data-kind="melodic"]').click();
  await page.waitForSelector('[data-select="Scale"]');
  assert.equal(await page.locator('.ring-row').count(), 8);
  assert.equal(await page.locator('.ring-row[data-ring="7"] .ring-name').innerText(), "I' · C4");
  await page.locator('.add-ring-btn').click();
  const items = await page.locator('.wk-menu button').allInnerTexts();
  assert.deepEqual(items.slice(0, 2), ["II' · D4", "III' · E4"], 'only the degrees no ring uses');
  assert.equal(items.length, 7);
  await page.locator('.wk-menu button', { hasText: "III' · E4" }).click();
  assert.equal(await page.locator('.ring-row').count(), 9);
  assert.equal(await page.locator('.ring-row.on .ring-name').innerText(), "III' · E4");
  assert.equal(await page.locator('.ring-row.on .ring-hs').innerText(), '4 / 16');
  const notes = await page.evaluate(() =>
    window.__fakeNative.log.filter((e) => e.type === 'setstate' && e.key === 'note').map((e) => e.value),
  );
  assert.ok(notes.includes('76 100'), 'the new ring is auditioned');

  // An empty melodic ring is removed and the one before it selected.
  await page.locator('.act-clear').click();
  assert.equal(await page.locator('.act-clear').count(), 0);
  await page.locator('.act-remove').click();
  assert.equal(await page.locator('.ring-row').count(), 8);
  assert.equal(await page.locator('.ring-row.on').getAttribute('data-ring'), '7');

  // The degree select moves the ring, the scale select retunes the whole set.
  await page.locator('.ring-row[data-ring="0"]').click();
  await page.locator('.card .ring-select').selectOption('4');
  assert.equal(await page.locator('.ring-row[data-ring="0"] .ring-name').innerText(), 'V · G3');
  await page.locator('.card .scale-select').selectOption('5');
  assert.equal(await page.locator('.ring-row[data-ring="0"] .ring-name').innerText(), 'V · A#3', 'C minor pentatonic');
  const firstScale = await page.locator('.card .scale-select option').first().innerText();
  assert.equal(firstScale, 'Song: C Major');
  await page.locator('.card .scale-select').selectOption('song');
  assert.equal(await page.locator('.ring-row[data-ring="0"] .ring-name').innerText(), 'V · G3');

  // With one ring left the button stays "✕ Clear".
  for (let n = 8; n > 1; n--) {
    await page.locator(`.ring-row[data-ring="${n - 1}"]`).click();
    if (await page.locator('.act-clear').count()) await page.locator('.act-clear').click();
    await page.locator('.act-remove').click();
  }
  assert.equal(await page.locator('.ring-row').count(), 1);
  await page.locator('.act-clear').click();
  assert.equal(await page.locator('.act-clear').count(), 1);
  assert.equal(await page.locator('.act-remove').count(), 0);
  await page.context().close();
});

test('a stored window setting with broken rings still shows a working editor', async () => {
  const ui = JSON.stringify({
    version: 1,
    song: { kind: 'drums' },
    euclid: {
      drums: {
        rings: [
          { note: 36, hits: 'many', steps: 9000, rotation: -4, played: 'xx', lengthSeq: [4, 'x', -1], banks: 99 },
          null,
          7,
          { note: 38, hits: 3, steps: 8 },
        ],
        selected: 44,
        swing: 'lots',
        lengthSeq: 'none',
        banks: 0,
      },
      melodic: null,
    },
  });
  const { page, pageErrors } = await open({ ui });
  await page.waitForFunction(
    () => document.querySelector('.ring-row[data-ring="2"] .ring-hs')?.textContent === '3 / 8',
  );
  assert.deepEqual(pageErrors, []);
  assert.equal(await page.locator('.ring-row').count(), 16);
  assert.equal(await page.locator('.ring-row[data-ring="0"] .ring-hs').innerText(), '0 / 64', 'shown within range');
  assert.equal(await page.locator('.ring-row[data-ring="2"] .ring-hs').innerText(), '3 / 8', 'the stored Snare ring');
  await page.locator('.ring-row[data-ring="0"]').click();
  await page.locator('[data-stepper="Hits"] .stepper-btn').nth(1).click();
  await page.locator('.beat[data-beat="1"]').click();
  await page.evaluate(() => window.__fakeNative.hostParameter(2, 5));
  assert.deepEqual(pageErrors, []);
  await page.context().close();
});
