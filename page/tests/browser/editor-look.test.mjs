// What the editor draws where fonts and web views differ: icons instead of emoji glyphs (no
// colour emoji font here, so a pictograph shows as an empty box), and slider fills drawn by the
// page's own style. Read back as pixels from Chromium's screenshots.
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
    return {
      width: bitmap.width,
      height: bitmap.height,
      data: [...g.getImageData(0, 0, bitmap.width, bitmap.height).data],
    };
  }, png.toString('base64'));
}

const rgbOf = (css) => {
  const hex = css.trim().match(/^#([0-9a-f]{6})$/i);
  if (hex) return [0, 2, 4].map((i) => parseInt(hex[1].slice(i, i + 2), 16));
  return css.match(/\d+/g).slice(0, 3).map(Number);
};
const near = (pixels, i, rgb, tolerance) =>
  Math.abs(pixels.data[i] - rgb[0]) + Math.abs(pixels.data[i + 1] - rgb[1]) + Math.abs(pixels.data[i + 2] - rgb[2]) <=
  tolerance;

// The page's visible text, the texts of its buttons and their accessible names' sources.
const shownTexts = (page) =>
  page.evaluate(() => [
    document.body.innerText,
    ...[...document.querySelectorAll('button, [role=button]')].map((b) => b.textContent),
  ]);

// Every icon shown: its name, its box and how much of the box it covers (pixels unlike the
// box's corner, which every icon leaves to the background).
async function iconsDrawn(page) {
  const drawn = [];
  for (const svg of await page.locator('svg.icon').all()) {
    if (!(await svg.isVisible())) continue;
    const name = await svg.getAttribute('data-icon');
    const box = await svg.boundingBox();
    const [width, fontSize] = await svg.evaluate((el) =>
      [getComputedStyle(el).width, getComputedStyle(el).fontSize].map(parseFloat),
    );
    const pixels = await pixelsOf(page, await svg.screenshot());
    const background = pixels.data.slice(0, 3);
    let inked = 0;
    for (let i = 0; i < pixels.data.length; i += 4) if (!near(pixels, i, background, 60)) inked++;
    drawn.push({
      name,
      em: width / fontSize,
      width: box.width,
      height: box.height,
      inked: inked / (pixels.width * pixels.height),
    });
  }
  return drawn;
}

function assertIcons(drawn, names, where) {
  assert.deepEqual(drawn.map((d) => d.name).sort(), [...names].sort(), `${where}: the icons shown`);
  for (const d of drawn) {
    assert.ok(
      Math.abs(d.em - 1) < 0.01 && d.width >= 6 && Math.abs(d.width - d.height) < 0.5,
      `${where}: ${d.name} is text sized: ${d.em} em, ${d.width}×${d.height}`,
    );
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
  assert.equal(
    await page.getByRole('button', { name: 'Randomize', exact: true }).getAttribute('title'),
    'new hits and rotation for this ring',
  );
  assert.equal(await page.locator('.controls-title').innerText(), 'Controls');
  const preview = page.getByRole('button', { name: 'Preview', exact: true });
  assert.equal(
    await preview.getAttribute('title'),
    "listen at the DAW's tempo while the DAW is stopped (the notes go out as MIDI)",
  );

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
  assert.equal(
    await page.getByRole('button', { name: 'Another', exact: true }).getAttribute('title'),
    'another melody with the same rhythm',
  );
  assert.deepEqual(pageErrors, []);
  await context.close();
});

// Which stretches of a slider's track are filled: `filled` and `empty` are fractions of the
// thumb's way from its first position to its last, sampled away from the thumb and the edges.
const FILL_CASES = [
  { slider: 'Nudge', value: 0, shown: '0%', filled: [], empty: [0.05, 0.3, 0.44, 0.56, 0.7, 0.95] },
  { slider: 'Nudge', value: -50, shown: '-50%', filled: [0.32, 0.45], empty: [0.05, 0.18, 0.55, 0.8] },
  { slider: 'Nudge', value: 50, shown: '+50%', filled: [0.55, 0.68], empty: [0.2, 0.45, 0.82, 0.95] },
  { slider: 'Nudge', value: -100, shown: '-100%', filled: [0.1, 0.3, 0.45], empty: [0.55, 0.9] },
  { slider: 'Nudge', value: 100, shown: '+100%', filled: [0.55, 0.7, 0.9], empty: [0.1, 0.45] },
  { slider: 'Chance', value: 60, shown: '60%', filled: [0.05, 0.3, 0.52], empty: [0.68, 0.95] },
  { slider: 'Humanize', value: 0, shown: '0%', filled: [], empty: [0.1, 0.5, 0.9] },
];

async function fillAt(page, slider) {
  // With two thumbs the first input draws the track.
  const input = page.locator(`[data-slider="${slider}"] input`).first();
  // The fill is in the ring's colour, the card's --c.
  const fill = rgbOf(await input.evaluate((el) => getComputedStyle(el).getPropertyValue('--c')));
  const thumb = parseFloat(await input.evaluate((el) => getComputedStyle(el).getPropertyValue('--thumb'))) || 16;
  const box = await input.boundingBox();
  const pixels = await pixelsOf(page, await input.screenshot());
  const scale = pixels.width / box.width;
  const travel = pixels.width - thumb * scale;
  // A stretch is filled when the track's colour there is the fill colour, in any row of the input.
  return (fraction) => {
    const x = Math.round((thumb * scale) / 2 + travel * fraction);
    for (let y = 0; y < pixels.height; y++) if (near(pixels, (y * pixels.width + x) * 4, fill, 30)) return true;
    return false;
  };
}

test('slider fills run from zero: a bipolar slider from its centre, empty at 0', async () => {
  const { page, context, pageErrors } = await open();
  await page.click('.controls-toggle');
  for (const c of FILL_CASES) {
    await page.evaluate(
      ([slider, value]) => {
        const input = document.querySelector(`[data-slider="${slider}"] input`);
        input.value = String(value);
        input.dispatchEvent(new Event('input', { bubbles: true }));
        input.dispatchEvent(new Event('change', { bubbles: true }));
      },
      [c.slider, c.value],
    );
    // The release commits and draws the panel again: the slider read is the one built from the ring.
    const out = page.locator(`[data-slider="${c.slider}"] output`);
    await page.waitForFunction(
      ([slider, shown]) => document.querySelector(`[data-slider="${slider}"] output`)?.textContent === shown,
      [c.slider, c.shown],
    );
    assert.equal(await out.innerText(), c.shown);
    const filled = await fillAt(page, c.slider);
    const seen = { filled: c.filled.filter((f) => !filled(f)), empty: c.empty.filter((f) => filled(f)) };
    assert.deepEqual(seen, { filled: [], empty: [] }, `${c.slider} at ${c.shown}: stretches drawn wrongly`);
  }
  assert.match(await page.locator('[data-slider="Nudge"]').getAttribute('class'), /\bbipolar\b/);
  assert.doesNotMatch(await page.locator('[data-slider="Chance"]').getAttribute('class'), /\bbipolar\b/);
  assert.deepEqual(pageErrors, []);
  await context.close();
});

test('a range fills between its two thumbs', async () => {
  const { page, context } = await open();
  await page.click('.controls-toggle');
  await page.locator('[data-slider="Velocity"] .range-btn').click();
  await page.waitForFunction(
    () => document.querySelector('[data-slider="Velocity"] output')?.textContent === '70–100%',
  );
  const filled = await fillAt(page, 'Velocity');
  assert.deepEqual([0.3, 0.6, 0.8, 0.9].map(filled), [false, false, true, true]);
  await context.close();
});
