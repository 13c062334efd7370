// The Presets button, its stepper and nested menu in Chromium, against the bundled
// page and the fake native side.
import test from 'node:test';
import assert from 'node:assert/strict';
import { engineDocWhere, screenshotPath, toastText as toast, useBrowser } from './sections-support.mjs';

const open = useBrowser('.preset-button');

const label = (page) => page.locator('.preset-button').innerText();
const menuItems = (page) => page.locator('.wk-menu:not([hidden]) .wk-menu-item').allTextContents();
const chooseMenu = (page, text) =>
  page.locator('.wk-menu:not([hidden]) .wk-menu-item', { hasText: text }).first().click();
const ringRows = (page) =>
  page.$$eval('.ring-row', (rows) =>
    Object.fromEntries(
      rows.map((r) => [r.querySelector('.ring-name').textContent, r.querySelector('.ring-hs').textContent]),
    ),
  );

test('"›" twice on a fresh page applies the first drum preset, then the second', async () => {
  const { page, pageErrors, context } = await open();
  assert.equal(await label(page), 'Presets');
  await page.click('.preset-next');
  assert.equal(await label(page), 'Four on the Floor');
  await page.click('.preset-next');
  assert.equal(await label(page), 'Techno');
  assert.equal(
    await toast(page),
    'Rotanova preset Techno: straight kick, offbeat open hat, busy hats, a rim that shifts in bars 3 and 4',
  );
  const rows = await ringRows(page);
  assert.deepEqual(
    [rows.Kick, rows.Clap, rows['Open Hat'], rows['Closed Hat'], rows.Rim, rows.Snare],
    ['16 / 64', '8 / 64', '16 / 64', '64 / 64', '20 / 64', '0 / 16'],
  );
  // The plug-in gets the new rings, and the window settings remember the preset.
  const doc = await engineDocWhere(page, (lines) => lines.some((l) => l.startsWith('ring note=42 hits=64 ')));
  assert.ok(doc.some((l) => l.startsWith('ring note=36 hits=16 steps=64 ')));
  await page.waitForFunction(() =>
    window.__fakeNative.uiDocuments().some((d) => JSON.parse(d).presetAt['rings:drums'] === 1),
  );
  await page.click('.preset-prev');
  assert.equal(await label(page), 'Four on the Floor');
  assert.deepEqual(pageErrors, []);
  await context.close();
});

test('"‹" on a fresh page wraps to the last preset', async () => {
  const { page, context } = await open();
  await page.click('.preset-prev');
  assert.equal(await label(page), 'Half time');
  await page.click('.preset-next');
  assert.equal(await label(page), 'Four on the Floor');
  await context.close();
});

test('choosing a preset from the nested menu', async () => {
  const { page, pageErrors, context } = await open();
  await page.click('.preset-button');
  assert.deepEqual(await menuItems(page), [
    'House & Techno  ›',
    'Industrial & Schranz  ›',
    'Breaks & Hip-hop  ›',
    'Trap & Drill  ›',
    'Latin & Afro  ›',
    'Euclidean  ›',
    'Fills & Builds  ›',
    'Rates  ›',
    'Length sequences  ›',
  ]);
  await chooseMenu(page, 'Latin & Afro');
  assert.deepEqual(await menuItems(page), [
    '‹ back',
    'Tresillo · Clave',
    'Son clave',
    'Bossa nova',
    'Dembow',
    'Afrobeats',
  ]);
  await page.screenshot({ path: screenshotPath('presets-menu.png') });
  await chooseMenu(page, 'Tresillo · Clave');
  assert.equal(await label(page), 'Tresillo · Clave');
  assert.equal(await toast(page), 'Rotanova preset Tresillo · Clave: kick 3 in 8, rim 5 in 16: the Euclidean classics');
  const rows = await ringRows(page);
  assert.deepEqual([rows.Kick, rows.Rim, rows.Clap, rows['Closed Hat']], ['24 / 64', '20 / 64', '0 / 16', '16 / 64']);
  assert.equal(
    await page.locator('.ring-row.on .ring-name').innerText(),
    'Kick',
    'the selection moves to the first ring a row took',
  );

  // Then a length sequence for all rings, from the same menu.
  await page.click('.preset-button');
  await chooseMenu(page, 'Length sequences');
  await chooseMenu(page, 'Fill at the end');
  assert.equal(
    await toast(page),
    'Length sequence Fill at the end: eighths on beat 15, sixteenths on beat 16 · all rings',
  );
  assert.equal(await label(page), 'Tresillo · Clave', 'length sequences are not remembered as presets');
  await engineDocWhere(page, (lines) => lines.includes('lengths banks=1 seq=0,0,0,0,0,0,0,0,0,0,0,0,0,0,8,4'));
  assert.deepEqual(pageErrors, []);
  await context.close();
});

test('melodic presets map degrees onto a five-note scale', async () => {
  const { page, context } = await open();
  await page.click('[data-kind="melodic"]');
  await page.selectOption('[data-select="Scale"]', { label: 'Maj Penta' });
  await page.click('.preset-button');
  assert.deepEqual(await menuItems(page), [
    'Arps  ›',
    'Chords  ›',
    'Bass lines  ›',
    'Industrial & Schranz  ›',
    'Leads & Riffs  ›',
    'Length sequences  ›',
  ]);
  await chooseMenu(page, 'Arps');
  await chooseMenu(page, 'Arpeggio');
  assert.deepEqual(Object.keys(await ringRows(page)), ['I · C3', 'II · D3', 'IV · G3', "I' · C4"]);
  await context.close();
});

test("the Melody tab's Presets fill the melody draft", async () => {
  const { page, pageErrors, context } = await open();
  await page.click('[data-kind="melodic"]');
  await page.selectOption('[data-select="Bars"]', { label: '2 bars' });
  await page.click('[data-tab="melody"]');
  assert.equal(await label(page), 'Presets');
  await page.click('.preset-button');
  assert.equal((await menuItems(page)).length, 8);
  await chooseMenu(page, 'Bass walk');
  assert.equal(await toast(page), 'Melody preset Bass walk: an octave lower, one note a beat');
  assert.equal(await label(page), 'Bass walk');
  assert.equal(await page.locator('[data-stepper="melody-hits"] .stepper-value').innerText(), '8');
  assert.equal(await page.locator('[data-melody="low"] option:checked').innerText(), 'C2');
  assert.equal(await page.locator('[data-melody="high"] option:checked').innerText(), 'C3');
  assert.equal(await page.locator('[data-melody="noteSteps"]').inputValue(), '3');
  const doc = await engineDocWhere(page, (lines) =>
    lines.some((l) => l.startsWith('melody ') && l.includes(' pulses=8 ')),
  );
  const melody = doc.find((l) => l.startsWith('melody '));
  assert.equal(
    melody,
    'melody steps=32 pulses=8 rotation=0 motion=walk seed=1 noteSteps=3 evolve=0 pool=48,50,52,53,55,57,59,60',
  );
  // The Rings tab keeps its own menu position.
  await page.click('[data-tab="rings"]');
  assert.equal(await label(page), 'Presets');
  assert.deepEqual(pageErrors, []);
  await context.close();
});

test('the stored preset names the button when the page opens again', async () => {
  const ui = JSON.stringify({
    version: 1,
    song: { kind: 'drums' },
    view: 'rings',
    presetAt: { 'rings:drums': 15 },
    euclid: { drums: null, melodic: null },
    melody: null,
  });
  const { page, context } = await open({ ui });
  await page.waitForFunction(() => document.querySelector('.preset-button').textContent === 'Trap hats');
  await page.click('.preset-next');
  assert.equal(await label(page), 'Trap triplets');
  // A stored index that points nowhere reads as no preset.
  await page.evaluate(
    (text) => window.__fakeNative.hostUiState(text),
    ui.replace('"rings:drums":15', '"rings:drums":"x"'),
  );
  await page.waitForFunction(() => document.querySelector('.preset-button').textContent === 'Presets');
  await context.close();
});
