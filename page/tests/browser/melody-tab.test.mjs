// The Melody tab in Chromium: its controls set the melody the plug-in plays.
import test from 'node:test';
import assert from 'node:assert/strict';
import { engineDocWhere, screenshotPath, useBrowser } from './sections-support.mjs';

const open = useBrowser('.ring-drawing');

async function openMelodyTab(options = {}) {
  const opened = await open(options);
  const { page } = opened;
  await page.click('[data-kind="melodic"]');
  await page.click('[data-tab="melody"]');
  await page.waitForSelector('.mel-card');
  return opened;
}

// Waits for an engine document whose melody line passes `check`; returns that line.
async function melodyLineWhere(page, check) {
  const melodyLine = "(lines) => lines.find((l) => l.startsWith('melody ')) || ''";
  const lines = await engineDocWhere(page, `(lines) => { const line = (${melodyLine})(lines); return line !== '' && (${check})(line); }`);
  return lines.find((l) => l.startsWith('melody '));
}
const item = (line, key) => (line.match(new RegExp(`(?:^| )${key}=([^ ]*)`)) || [])[1];
const stepperValue = (page, name) => page.locator(`[data-stepper="${name}"] .stepper-value`).innerText();
const stepperButton = (page, name, which) => page.locator(`[data-stepper="${name}"] .stepper-btn`).nth(which === '‹' ? 0 : 1);

test('the default melody and what the controls change', async () => {
  const { page, pageErrors, context } = await openMelodyTab();
  const first = await melodyLineWhere(page, () => true);
  assert.equal(first, 'melody steps=16 pulses=5 rotation=0 motion=walk seed=1 noteSteps=1 evolve=0 pool=60,62,64,65,67,69,71,72');
  assert.equal(await page.locator('.mel-stage path[fill="#5fe3b5"]').count(), 5, 'five hits drawn in ring colour 0');
  assert.equal(await stepperValue(page, 'melody-steps'), '16');
  assert.ok(await stepperButton(page, 'melody-steps', '‹').isDisabled());
  assert.ok(await stepperButton(page, 'melody-steps', '›').isDisabled());
  assert.ok(await stepperButton(page, 'melody-rotation', '‹').isDisabled());

  await stepperButton(page, 'melody-hits', '›').click();
  await stepperButton(page, 'melody-rotation', '›').click();
  await page.selectOption('[data-melody="low"]', { label: 'A2' });
  await page.selectOption('[data-melody="high"]', { label: 'E3' });
  await page.selectOption('[data-melody="motion"]', { label: 'chord tones' });
  await page.selectOption('[data-melody="noteSteps"]', { label: '8 steps (1/2)' });
  await page.click('.mel-evolve');
  assert.match(await page.locator('.mel-evolve').getAttribute('class'), /\bon\b/);
  const line = await melodyLineWhere(page, (l) => l.includes(' evolve=1 '));
  assert.equal(line, 'melody steps=16 pulses=6 rotation=1 motion=chord seed=1 noteSteps=8 evolve=1 pool=57,59,60,62,64');
  assert.equal(await page.locator('.mel-stage path[fill="#5fe3b5"]').count(), 6);
  await page.screenshot({ path: screenshotPath('melody-tab.png') });
  assert.equal(await page.locator('[data-stepper="melody-hits"]').getAttribute('title'), 'how many notes · hold and drag up or down');

  await page.click('.mel-another');
  const another = await melodyLineWhere(page, (l) => !l.includes(' seed=1 '));
  const seed = Number(item(another, 'seed'));
  assert.ok(Number.isInteger(seed) && seed >= 0 && seed < 1e9);
  assert.equal(another.replace(/ seed=\d+ /, ' seed=1 '), line, 'the rhythm and range stay');

  // The tab's edits are not ring edits: undo stays off.
  assert.ok(await page.locator('.undo-btn').isDisabled());
  assert.deepEqual(pageErrors, []);
  await context.close();
});

test('the melody follows the pattern\'s bars and the key', async () => {
  const { page, context } = await openMelodyTab();
  await page.selectOption('[data-select="Bars"]', { label: '4 bars' });
  await page.selectOption('[data-select="Key"]', { label: 'D' });
  // The bars and the key may reach the plug-in in one document or in two.
  const line = await melodyLineWhere(page, (l) => l.startsWith('melody steps=64 ') && !l.includes(' pool=60,'));
  assert.equal(item(line, 'pool'), '61,62,64,66,67,69,71', 'D major between the stored C3 and C4');
  assert.equal(await stepperValue(page, 'melody-steps'), '64');
  // Back to one bar: hits and rotation fit into 16 steps again.
  const more = stepperButton(page, 'melody-hits', '›');
  while ((await stepperValue(page, 'melody-hits')) !== '30') await more.click();
  await page.selectOption('[data-select="Bars"]', { label: '1 bar' });
  await melodyLineWhere(page, (l) => l.startsWith('melody steps=16 pulses=16 '));
  await context.close();
});

test('a stored draft with broken fields still opens', async () => {
  const ui = JSON.stringify({
    version: 1, song: { kind: 'melodic', melodyBars: 2 }, view: 'melody', presetAt: { melody: 42 },
    euclid: { drums: null, melodic: null },
    melody: { steps: 'many', pulses: 99, rotation: -3, low: null, high: 500, motion: 'sideways', seed: 'x', noteSteps: 0, evolve: 'yes' },
  });
  const { page, pageErrors, context } = await open({ ui });
  await page.waitForSelector('.mel-card');
  assert.equal(await page.locator('.preset-button').innerText(), 'Presets');
  assert.equal(await stepperValue(page, 'melody-hits'), '32');
  await page.click('.clip-button');
  await page.waitForFunction(() => window.__fakeNative.sent('plugin').some((e) => e.text.startsWith('savefile Rotanova Melody 2 bars.mid|')));
  assert.deepEqual(pageErrors, []);
  await context.close();
});
