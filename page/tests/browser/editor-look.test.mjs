// What the editor draws where fonts and web views differ: icons instead of emoji glyphs (no
// colour emoji font here, so a pictograph shows as an empty box). Read back as pixels from
// Chromium's screenshots.
import test from 'node:test';
import assert from 'node:assert/strict';
import { editorPages } from './editor-support.mjs';

const open = editorPages();

const PICTOGRAPHS = /\p{Extended_Pictographic}/gu;

// A screenshot's pixels, decoded by the page's own image decoder.
async function pixelsOf(page, png) {
  return page.evaluate(async (base64) => {
    const bytes = Uint8Array.from(atob(base64), (c) => c.charCodeAt(0));
    const bitmap = await createImageBitmap(new Blob([bytes], { type: 'image/png' }));
    const canvas = new OffscreenCanvas(bitmap.width, bitmap.height);
    const g = canvas.getContext('2d');
    g.drawImage(bitmap, 0, 0);
    return { width: bitmap.width, height: bitmap.height, data: [...g.getImageData(0, 0, bitmap.width, bitmap.height).data] };
  }, png.toString('base64'));
}

const rgbOf = (css) => {
  const hex = css.trim().match(/^#([0-9a-f]{6})$/i);
  if (hex) return [0, 2, 4].map((i) => parseInt(hex[1].slice(i, i + 2), 16));
  return css.match(/\d+/g).slice(0, 3).map(Number);
};
const near = (pixels, i, rgb, tolerance) =>
  Math.abs(pixels.data[i] - rgb[0]) + Math.abs(pixels.data[i + 1] - rgb[1]) + Math.abs(pixels.data[i + 2] - rgb[2]) <= tolerance;

// The page's visible text, the texts of its buttons and their accessible names' sources.
const shownTexts = (page) => page.evaluate(() => [document.body.innerText,
  ...[...document.querySelectorAll('button, [role=button]')].map((b) => b.textContent)]);

// Every icon shown: its name, its box and how much of the box it covers (pixels unlike the
// box's corner, which every icon leaves to the background).
async function iconsDrawn(page) {
  const drawn = [];
  for (const svg of await page.locator('svg.icon').all()) {
    if (!(await svg.isVisible())) continue;
    const name = await svg.getAttribute('data-icon');
    const box = await svg.boundingBox();
    const [width, fontSize] = await svg.evaluate((el) => [getComputedStyle(el).width, getComputedStyle(el).fontSize].map(parseFloat));
    const pixels = await pixelsOf(page, await svg.screenshot());
    const background = pixels.data.slice(0, 3);
    let inked = 0;
    for (let i = 0; i < pixels.data.length; i += 4) if (!near(pixels, i, background, 60)) inked++;
    drawn.push({ name, em: width / fontSize, width: box.width, height: box.height, inked: inked / (pixels.width * pixels.height) });
  }
  return drawn;
}

function assertIcons(drawn, names, where) {
  assert.deepEqual(drawn.map((d) => d.name).sort(), [...names].sort(), `${where}: the icons shown`);
  for (const d of drawn) {
    assert.ok(Math.abs(d.em - 1) < 0.01 && d.width >= 6 && Math.abs(d.width - d.height) < 0.5,
      `${where}: ${d.name} is text sized: ${d.em} em, ${d.width}×${d.height}`);
    assert.ok(d.inked > 0.08 && d.inked < 0.9, `${where}: ${d.name} is drawn (${d.inked.toFixed(2)} of its box)`);
  }
}

test('icons are drawn where pictographs were, and no pictograph is left', async () => {
  const { page, context, pageErrors } = await open();
  await page.click('.controls-toggle');
  await page.waitForSelector('[data-slider="Nudge"]');
  const check = async (where, names) => {
    const left = (await shownTexts(page)).flatMap((text) => text.match(PICTOGRAPHS) || []);
    assert.deepEqual(left, [], `${where}: pictographs in the page's text`);
    assertIcons(await iconsDrawn(page), names, where);
  };
  await check('drum rings', ['gear', 'dice', 'play']);
  // The words stay the controls' names and their tooltips stay.
  assert.equal(await page.getByRole('button', { name: 'Randomize', exact: true }).getAttribute('title'), 'new hits and rotation for this ring');
  assert.equal(await page.locator('.controls-title').innerText(), 'Controls');
  const preview = page.getByRole('button', { name: 'Preview', exact: true });
  assert.equal(await preview.getAttribute('title'), "listen at the DAW's tempo while the DAW is stopped (the notes go out as MIDI)");

  await preview.click();
  await page.getByRole('button', { name: 'Stop', exact: true }).waitFor();
  await check('previewing', ['gear', 'dice', 'stop']);
  await page.evaluate(() => window.__fakeNative.hostParameter(3, 1));
  await page.getByRole('button', { name: 'With DAW', exact: true }).waitFor();
  await check('with the DAW', ['gear', 'dice', 'play']);
  await page.evaluate(() => window.__fakeNative.hostParameter(3, 0));
  await page.getByRole('button', { name: 'Preview', exact: true }).waitFor();

  await page.click('[data-kind="melodic"]');
  await page.click('[data-tab="melody"]');
  await page.waitForSelector('.mel-card');
  await check('melody tab', ['dice', 'play']);
  assert.equal(await page.getByRole('button', { name: 'Another', exact: true }).getAttribute('title'), 'another melody with the same rhythm');
  assert.deepEqual(pageErrors, []);
  await context.close();
});
