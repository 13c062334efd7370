// The "⇩ Drag MIDI" button in Chromium, against the bundled page and the fake native
// side. Every file the page posts is written out and read back with midicsv.
import test from 'node:test';
import assert from 'node:assert/strict';
import { readBack } from '../unit/clip-midicsv.mjs';
import { toastText as toast, useBrowser } from './sections-support.mjs';

const open = useBrowser('.clip-button');
const waitToast = (page, text) =>
  page.waitForFunction((t) => document.querySelector('.wk-toast')?.textContent === t, text);

// The clip files the page has posted so far: { kind, name, bytes }.
async function postedFiles(page) {
  const texts = await page.evaluate(() => window.__fakeNative.sent('plugin').map((e) => e.text));
  return texts
    .filter((t) => /^(dragfile|savefile) /.test(t))
    .map((t) => {
      const blank = t.indexOf(' ');
      const bar = t.indexOf('|');
      return { kind: t.slice(0, blank), name: t.slice(blank + 1, bar), bytes: Buffer.from(t.slice(bar + 1), 'base64') };
    });
}

test('a click saves the default rings as "Rotanova Rings 1 bar.mid"', async () => {
  const { page, pageErrors, context } = await open();
  const button = page.locator('.clip-button');
  assert.equal(await button.innerText(), '⇩ Drag MIDI');
  assert.equal(
    await button.getAttribute('title'),
    'drag into a clip slot or onto a MIDI track: the rings as a MIDI clip · click: save it to Documents/Rotanova Clips',
  );
  await button.click();
  assert.equal(await toast(page), 'Saving to Documents/Rotanova Clips…');
  await page.waitForFunction(() => window.__fakeNative.sent('plugin').some((e) => e.text.startsWith('savefile ')));
  const [file] = await postedFiles(page);
  assert.deepEqual([file.kind, file.name, file.bytes.length], ['savefile', 'Rotanova Rings 1 bar.mid', 170]);
  const midi = readBack(file.name, file.bytes);
  assert.equal(midi.title, 'Rotanova Rings 1 bar');
  assert.deepEqual(
    midi.notes.map((n) => [n.tick, n.note, n.velocity, n.length]),
    [
      [0, 36, 127, 12],
      [0, 42, 127, 12],
      [48, 42, 102, 12],
      [96, 36, 127, 12],
      [96, 38, 127, 12],
      [96, 42, 127, 12],
      [144, 42, 102, 12],
      [192, 36, 127, 12],
      [192, 42, 127, 12],
      [240, 42, 102, 12],
      [288, 36, 127, 12],
      [288, 38, 127, 12],
      [288, 42, 127, 12],
      [336, 42, 102, 12],
    ],
  );

  // The native side's answers.
  await page.evaluate(() =>
    window.__fakeNative.sendEvent(
      'windowSaved',
      'C:\\Users\\Ann\\Documents\\Rotanova Clips\\Rotanova Rings 1 bar 2.mid',
    ),
  );
  await waitToast(page, 'Saved Rotanova Rings 1 bar 2.mid to Documents/Rotanova Clips: drag it into a clip');
  await page.evaluate(() => window.__fakeNative.sendEvent('windowSaved', '!Could not save Rotanova Rings 1 bar.mid'));
  await waitToast(page, 'Could not save Rotanova Rings 1 bar.mid');
  // A value that is not base64 changes nothing.
  await page.evaluate(() => window.stateChanged('windowSaved', '%%%'));
  assert.equal(await toast(page), 'Could not save Rotanova Rings 1 bar.mid');
  assert.deepEqual(pageErrors, []);
  await context.close();
});

test('a press that moves 6 px drags the clip once; a shorter move is a click', async () => {
  const { page, context } = await open();
  const box = await page.locator('.clip-button').boundingBox();
  const x = box.x + box.width / 2;
  const y = box.y + box.height / 2;
  // 3 px then 5 px: still a click.
  await page.mouse.move(x, y);
  await page.mouse.down();
  await page.mouse.move(x + 3, y);
  await page.mouse.move(x + 3, y + 4);
  assert.deepEqual(await postedFiles(page), []);
  await page.mouse.up();
  await page.waitForFunction(() => window.__fakeNative.sent('plugin').some((e) => e.text.startsWith('savefile ')));
  // 6 px away (straight line), then further: one drag, and no save on release.
  await page.mouse.move(x, y);
  await page.mouse.down();
  await page.mouse.move(x + 4, y + 4);
  await page.mouse.move(x + 30, y + 60);
  await page.mouse.move(x + 200, y + 200);
  await page.mouse.up();
  await page.waitForFunction(() => window.__fakeNative.sent('plugin').some((e) => e.text.startsWith('dragfile ')));
  // Let the page's idle tick pass: any late save would be posted by now.
  await page.evaluate(() => new Promise((resolve) => setTimeout(resolve, 100)));
  const files = await postedFiles(page);
  assert.deepEqual(
    files.map((f) => [f.kind, f.name]),
    [
      ['savefile', 'Rotanova Rings 1 bar.mid'],
      ['dragfile', 'Rotanova Rings 1 bar.mid'],
    ],
  );
  assert.deepEqual(files[0].bytes, files[1].bytes);
  await context.close();
});

test('the file is named after the preset, the melody or the rings', async () => {
  const { page, pageErrors, context } = await open();
  await page.click('.preset-button');
  await page.locator('.wk-menu-item', { hasText: 'Breaks & Hip-hop' }).click();
  await page.locator('.wk-menu-item', { hasText: 'Drum & bass' }).click();
  await page.click('.clip-button');

  // The Melody tab of a melodic track in 2 bars: the seeded melody, twice.
  await page.click('[data-kind="melodic"]');
  await page.selectOption('[data-select="Bars"]', { label: '2 bars' });
  await page.click('[data-tab="melody"]');
  await page.locator('[data-stepper="melody-hits"] .stepper-btn').nth(1).click(); // 6 hits over 32 steps
  await page.click('.clip-button');
  await page.waitForFunction(
    () => window.__fakeNative.sent('plugin').filter((e) => e.text.startsWith('savefile ')).length === 2,
  );
  const [drums, melody] = await postedFiles(page);

  assert.equal(drums.name, 'Rotanova Drum - bass 1 bar.mid');
  const dnb = readBack(drums.name, drums.bytes);
  assert.equal(dnb.title, 'Rotanova Drum - bass 1 bar');
  assert.deepEqual(
    dnb.notes.filter((n) => n.note === 36).map((n) => n.tick),
    [0, 240],
  );
  assert.deepEqual(
    dnb.notes.filter((n) => n.note === 38).map((n) => n.tick),
    [96, 288],
  );

  assert.equal(melody.name, 'Rotanova Melody 2 bars.mid');
  const tune = readBack(melody.name, melody.bytes);
  assert.equal(tune.endTick, 768);
  assert.deepEqual(
    tune.notes.map((n) => n.tick / 24),
    [0, 6, 11, 16, 22, 27],
  );
  assert.ok(
    tune.notes.every((n) => n.length === 23 && n.note >= 60 && n.note <= 72 && n.velocity >= 80 && n.velocity <= 120),
  );
  assert.deepEqual(pageErrors, []);
  await context.close();
});

test('no hits: the toast says so and nothing is posted', async () => {
  const { page, context } = await open();
  await page.click('[data-kind="melodic"]');
  await page.click('[data-tab="melody"]');
  const fewer = page.locator('[data-stepper="melody-hits"] .stepper-btn').first();
  while (await fewer.isEnabled()) await fewer.click();
  await page.click('.clip-button');
  assert.equal(await toast(page), 'No hits to write: give a ring some hits first');
  await page.evaluate(() => new Promise((resolve) => setTimeout(resolve, 100)));
  assert.deepEqual(await postedFiles(page), []);
  await context.close();
});
