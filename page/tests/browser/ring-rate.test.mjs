// The ring card's Rate in Chromium against the bundled page: the rates it offers, the item it
// writes into the engine document, and the ring list's badge.
import test from 'node:test';
import assert from 'node:assert/strict';
import { editorPages, engineDoc, ringLines, item } from './editor-support.mjs';

const open = editorPages();

test('Rate sets how fast the selected ring runs, and the ring list shows it', async () => {
  const { page } = await open();
  await page.locator('.controls-toggle').click();
  const rate = page.locator('.card select.ring-rate');
  const badge = page.locator('.ring-row[data-ring="0"] .ring-badge.rate');

  const values = await rate.locator('option').evaluateAll((options) => options.map((o) => o.value));
  assert.deepEqual(values, ['1/4', '1/3', '1/2', '2/3', '3/4', '1', '4/3', '3/2', '2', '3', '4']);
  const labels = await rate.locator('option').allTextContents();
  assert.equal(labels[values.indexOf('3/2')], '×3/2 · triplets');
  assert.equal(labels[values.indexOf('1/2')], '×1/2 · half');
  assert.equal(labels[values.indexOf('2/3')], '×2/3 · dotted');
  assert.equal(await rate.inputValue(), '1');
  assert.equal(await badge.count(), 0, 'no badge at the song rate');

  await rate.selectOption('3/2');
  let ring = ringLines(await engineDoc(page, { ring: 0, items: { rate: '3/2' } }))[0];
  assert.equal(item(ring, 'rate'), '3/2');
  assert.equal(await badge.innerText(), '×3/2');
  assert.equal(await rate.inputValue(), '3/2', 'the card shows the rate after its render');
  assert.equal(await page.locator('.ring-row .ring-badge.rate').count(), 1, 'only that ring has a badge');

  await rate.selectOption('1/4');
  ring = ringLines(await engineDoc(page, { ring: 0, items: { rate: '1/4' } }))[0];
  assert.equal(item(ring, 'rate'), '1/4');
  assert.equal(await badge.innerText(), '×1/4');

  // Back to the song's rate: the document holds no rate item again.
  await rate.selectOption('1');
  await page.waitForFunction(() => {
    const line = window.__fakeNative
      .engineDocuments()
      .at(-1)
      .split('\n')
      .find((l) => l.startsWith('ring '));
    return !/ rate=/.test(line);
  });
  assert.equal(await badge.count(), 0);
  await page.context().close();
});

test('the playhead lights the step the ring plays at its rate, and turns the hand by it', async () => {
  const { page } = await open();
  await page.locator('.controls-toggle').click();
  const hand = () => page.locator('.ring-hand').getAttribute('transform');
  const lit = (ring) =>
    page.$eval(`.ring-drawing .ring-band[data-ring="${ring}"]`, (g) => {
      const fills = [...g.querySelectorAll('path')].map((p) => p.getAttribute('fill'));
      // The lit segment is the one whose colour no other segment of the ring has.
      return fills.findIndex((f) => fills.filter((o) => o === f).length === 1);
    });
  // [rate of the selected Kick, song step, its lit step, the hand's turn: (step + 0.5) / 16]
  const cases = [
    ['1', 5, 5, 'rotate(123.75 60 60)'],
    ['3/2', 5, 7, 'rotate(168.75 60 60)'],
    ['1/2', 9, 4, 'rotate(101.25 60 60)'],
    ['2', 7, 14, 'rotate(326.25 60 60)'],
  ];
  for (const [rate, step, want, turn] of cases) {
    await page.locator('.card select.ring-rate').selectOption(rate);
    await page.evaluate((s) => window.__fakeNative.hostParameter(2, s), step);
    await page.waitForFunction((t) => document.querySelector('.ring-hand').getAttribute('transform') === t, turn);
    assert.equal(await hand(), turn, `rate ${rate} at step ${step}`);
    assert.equal(await lit(0), want, `rate ${rate} at step ${step}`);
    await page.evaluate(() => window.__fakeNative.hostParameter(2, -1));
  }
  await page.context().close();
});
