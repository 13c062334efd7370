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
  const lines = await engineDocWhere(
    page,
    `(lines) => { const line = (${melodyLine})(lines); return line !== '' && (${check})(line); }`,
  );
  return lines.find((l) => l.startsWith('melody '));
}
const item = (line, key) => (line.match(new RegExp(`(?:^| )${key}=([^ ]*)`)) || [])[1];
const stepperValue = (page, name) => page.locator(`[data-stepper="${name}"] .stepper-value`).innerText();
const stepperButton = (page, name, which) =>
  page.locator(`[data-stepper="${name}"] .stepper-btn`).nth(which === '‹' ? 0 : 1);

test('the default melody and what the controls change', async () => {
  const { page, pageErrors, context } = await openMelodyTab();
  const first = await melodyLineWhere(page, () => true);
  assert.equal(
    first,
    'melody steps=16 pulses=5 rotation=0 motion=walk seed=1 noteSteps=1 evolve=0 pool=60,62,64,65,67,69,71,72',
  );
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
  assert.equal(
    line,
    'melody steps=16 pulses=6 rotation=1 motion=chord seed=1 noteSteps=8 evolve=1 pool=57,59,60,62,64',
  );
  assert.equal(await page.locator('.mel-stage path[fill="#5fe3b5"]').count(), 6);
  await page.screenshot({ path: screenshotPath('melody-tab.png') });
  assert.equal(
    await page.locator('[data-stepper="melody-hits"]').getAttribute('title'),
    'how many notes · hold and drag up or down',
  );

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

test("the melody follows the pattern's bars and the key", async () => {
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
    version: 1,
    song: { kind: 'melodic', melodyBars: 2 },
    view: 'melody',
    presetAt: { melody: 42 },
    euclid: { drums: null, melodic: null },
    melody: {
      steps: 'many',
      pulses: 99,
      rotation: -3,
      low: null,
      high: 500,
      motion: 'sideways',
      seed: 'x',
      noteSteps: 0,
      evolve: 'yes',
    },
  });
  const { page, pageErrors, context } = await open({ ui });
  await page.waitForSelector('.mel-card');
  assert.equal(await page.locator('.preset-button').innerText(), 'Presets');
  assert.equal(await stepperValue(page, 'melody-hits'), '32');
  await page.click('.clip-button');
  await page.waitForFunction(() =>
    window.__fakeNative.sent('plugin').some((e) => e.text.startsWith('savefile Rotanova Melody 2 bars.mid|')),
  );
  assert.deepEqual(pageErrors, []);
  await context.close();
});

// "From" and "To" against the melody the plug-in is sent: the selects show the draft's range and
// the document's pool is the key's notes between them. Ranges come from the song's octave and key
// (I = 60 + 12 × octave + root), a preset's range relative to I, or a stored draft, and reach from
// C0 to the top of MIDI (the draft keeps high at 127).
const MAJOR = [0, 2, 4, 5, 7, 9, 11];
const majorPool = (root, low, high) => {
  const pool = [];
  for (let n = low; n <= high; n++) if (MAJOR.includes((n - root + 120) % 12)) pool.push(n);
  return pool.join(',');
};
const RANGE_CASES = [
  { octave: 0, key: 0, low: 60, high: 72, names: ['C3', 'C4'] },
  { octave: 3, key: 0, low: 96, high: 108, names: ['C6', 'C7'] },
  { octave: 3, key: 11, preset: 'Sparse bells', low: 119, high: 127, names: ['B7', 'G8'] },
  { octave: 1, key: 2, preset: 'Sparse bells', low: 86, high: 98, names: ['D5', 'D6'] },
  { octave: 0, key: 9, preset: 'Sparse bells', low: 81, high: 93, names: ['A4', 'A5'] },
  { octave: 2, key: 6, preset: 'Chord tones', low: 90, high: 109, names: ['F#5', 'C#7'] },
  { octave: -2, key: 0, preset: 'Bass walk', low: 24, high: 36, names: ['C0', 'C1'] },
  { octave: -2, key: 4, stored: { low: 3, high: 20 }, low: 3, high: 20, names: ['D#-2', 'G#-1'] },
  { octave: 0, key: 5, stored: { low: 100, high: 126 }, low: 100, high: 126, names: ['E6', 'F#8'] },
];

// Waits until the newest melody line has `pool`, then hands back that line either way, so a
// mismatch is reported as the values that differ.
async function newestMelodyLine(page, pool) {
  const newest = () =>
    window.__fakeNative
      .engineDocuments()
      .at(-1)
      ?.split('\n')
      .find((l) => l.startsWith('melody ')) || '';
  await page.waitForFunction(`(${newest})().endsWith(' pool=${pool}')`, null, { timeout: 10000 }).catch(() => {});
  return page.evaluate(newest);
}

async function rangeShown(page) {
  const shown = async (name) => [
    await page.locator(`[data-melody="${name}"]`).inputValue(),
    await page.locator(`[data-melody="${name}"] option:checked`).innerText(),
  ];
  return { low: await shown('low'), high: await shown('high') };
}

// A page of its own for a new or a stored draft; the preset cases share one page, whose key and
// octave they set before they choose the preset.
async function pageForRange(c, shared) {
  if (!c.preset) {
    const melody = c.stored
      ? { steps: 16, pulses: 5, rotation: 0, motion: 'walk', seed: 1, noteSteps: 1, evolve: false, ...c.stored }
      : null;
    const ui = JSON.stringify({
      version: 1,
      song: { kind: 'melodic', root: c.key, octave: c.octave },
      view: 'melody',
      presetAt: {},
      euclid: { drums: null, melodic: null },
      melody,
    });
    const opened = await open({ ui });
    await opened.page.waitForSelector('.mel-card');
    return opened;
  }
  shared.opened ||= await openMelodyTab();
  const { page } = shared.opened;
  await page.selectOption('[data-select="Key"]', String(c.key));
  await page.selectOption('[data-select="Octave"]', String(c.octave));
  await page.click('.preset-button');
  await page.locator('.wk-menu:not([hidden]) .wk-menu-item', { hasText: c.preset }).first().click();
  await page.waitForFunction(() => document.querySelector('.wk-menu:not([hidden])') === null);
  return shared.opened;
}

test('"From" and "To" show the range the melody plays', async (t) => {
  const shared = {};
  for (const c of RANGE_CASES) {
    await t.test(
      `octave ${c.octave}, key ${c.key}, ${c.preset || (c.stored ? 'stored draft' : 'new draft')}`,
      async () => {
        const { page, pageErrors, context } = await pageForRange(c, shared);
        const pool = majorPool(c.key, c.low, c.high);
        assert.equal(item(await newestMelodyLine(page, pool), 'pool'), pool);
        assert.deepEqual(await rangeShown(page), {
          low: [String(c.low), c.names[0]],
          high: [String(c.high), c.names[1]],
        });

        // Crossed over (no note between them), then back: the selects reach the range again.
        await page.selectOption('[data-melody="high"]', String(c.low));
        await page.selectOption('[data-melody="low"]', String(c.high));
        assert.equal(item(await newestMelodyLine(page, ''), 'pool'), '');
        await page.selectOption('[data-melody="high"]', String(c.high));
        await page.selectOption('[data-melody="low"]', String(c.low));
        assert.equal(item(await newestMelodyLine(page, pool), 'pool'), pool);
        assert.deepEqual(await rangeShown(page), {
          low: [String(c.low), c.names[0]],
          high: [String(c.high), c.names[1]],
        });
        assert.deepEqual(pageErrors, []);
        if (!c.preset) await context.close();
      },
    );
  }
  await shared.opened?.context.close();
});
