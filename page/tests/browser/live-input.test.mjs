// The top bar's Input select in Chromium against the bundled page: what notes played into the
// plug-in do. It writes the engine document's inputTranspose and inputRestart, is kept in the
// window settings, and stays through undo and drum presets.
import test from 'node:test';
import assert from 'node:assert/strict';
import { editorPages, engineDoc, item, ringLines } from './editor-support.mjs';

const open = editorPages();

const inputLines = (doc) => doc.filter((l) => l.startsWith('input'));
const lastUi = async (page) => JSON.parse((await page.evaluate(() => window.__fakeNative.uiDocuments())).at(-1));

// The newest engine document once its input lines are `want`.
async function docWithInput(page, want) {
  await page.waitForFunction(
    (w) => {
      const doc = window.__fakeNative.engineDocuments().at(-1) || '';
      return JSON.stringify(doc.split('\n').filter((l) => l.startsWith('input'))) === JSON.stringify(w);
    },
    want,
    { polling: 20 },
  );
  return (await page.evaluate(() => window.__fakeNative.engineDocuments().at(-1))).split('\n');
}

test('the Input select beside Channel writes what notes played in do', async () => {
  const { page, pageErrors } = await open();
  const input = page.locator('[data-select="Input"]');
  const labels = await page.locator('.bar-select > span').allTextContents();
  assert.equal(labels.at(-1), 'Input');
  assert.equal(labels.at(-2), 'Channel');
  assert.deepEqual(await input.locator('option').allTextContents(), [
    'Thru',
    'Transpose',
    'Restart',
    'Transpose + restart',
  ]);
  const tip = await input.getAttribute('title');
  for (const word of ['Thru', 'Transpose', 'Restart', 'both']) assert.ok(tip.includes(word), word);
  for (const option of await input.locator('option').all()) assert.ok((await option.getAttribute('title')).length > 20);
  assert.equal(await input.inputValue(), '0');
  assert.deepEqual(inputLines(await engineDoc(page)), []);

  const cases = [
    ['Transpose', ['inputTranspose 1'], 1],
    ['Restart', ['inputRestart 1'], 2],
    ['Transpose + restart', ['inputTranspose 1', 'inputRestart 1'], 3],
    ['Thru', [], undefined],
  ];
  for (const [label, lines, stored] of cases) {
    await input.selectOption({ label });
    const doc = await docWithInput(page, lines);
    assert.deepEqual(inputLines(doc), lines, label);
    const channel = doc.indexOf('channel 1');
    assert.deepEqual(doc.slice(channel + 1, channel + 1 + lines.length), lines, `${label}: after the channel`);
    await page.waitForFunction((s) => JSON.parse(window.__fakeNative.uiDocuments().at(-1)).song.input === s, stored);
    assert.equal((await lastUi(page)).song.input, stored, label);
  }
  assert.deepEqual(pageErrors, []);
  await page.context().close();
});

test('undo, a drum preset and the kind keep the choice; stored settings bring it back', async () => {
  const { page, pageErrors } = await open();
  const input = page.locator('[data-select="Input"]');
  await input.selectOption({ label: 'Transpose + restart' });
  const both = ['inputTranspose 1', 'inputRestart 1'];
  await docWithInput(page, both);

  // An edit of the rings and its undo: the ring changes back, the choice stays.
  await page.locator('[data-stepper="Hits"] .stepper-btn').nth(1).click();
  assert.deepEqual(inputLines(await engineDoc(page, { ring: 0, items: { hits: 5 } })), both);
  await page.locator('.undo-btn').click();
  let doc = await engineDoc(page, { ring: 0, items: { hits: 4 } });
  assert.equal(item(ringLines(doc)[0], 'hits'), '4');
  assert.deepEqual(inputLines(doc), both, 'undo keeps it');

  // A drum preset replaces the rings, not the choice.
  await page.click('.preset-next');
  doc = await engineDoc(page, { ring: 0, items: { steps: 64 } });
  assert.equal(item(ringLines(doc)[0], 'steps'), '64', 'the preset was applied');
  assert.deepEqual(inputLines(doc), both, 'a drum preset keeps it');

  // Melodic rings too.
  await page.click('[data-kind="melodic"]');
  doc = await engineDoc(page, { line: 'drum 0' });
  assert.deepEqual(inputLines(doc), both, 'the kind keeps it');
  assert.equal(await input.inputValue(), '3');

  // Settings the host restores: with the choice, and from before there was one.
  const stored = await lastUi(page);
  await page.evaluate(
    (t) => window.__fakeNative.hostUiState(t),
    JSON.stringify({ ...stored, song: { ...stored.song, input: 2 } }),
  );
  await docWithInput(page, ['inputRestart 1']);
  assert.equal(await input.inputValue(), '2');
  const { input: _, ...older } = stored.song;
  await page.evaluate((t) => window.__fakeNative.hostUiState(t), JSON.stringify({ ...stored, song: older }));
  await docWithInput(page, []);
  assert.equal(await input.inputValue(), '0');
  assert.deepEqual(pageErrors, []);
  await page.context().close();
});
