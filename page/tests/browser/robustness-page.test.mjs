// The whole page in Chromium against a plug-in side that sends what it should not: "ui" values
// that are not base64 or not JSON, of another version or with wrong types, events with broken
// values, unknown keys, and parameter values that are NaN, infinite or out of range. The page
// must throw nothing, keep its model where it refuses a value, and go on working.
import { describe, test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { launchBrowser, openReadyPage, encodeState } from '../support/browser.mjs';

let browser;
before(async () => {
  browser = await launchBrowser();
});
after(async () => {
  await browser?.close();
});

const open = (options = {}) => openReadyPage(browser, options);

const kickRow = (page) => page.locator('.ring-row[data-ring="0"]').innerText();
const ringRows = (page) => page.locator('.ring-row').count();

// The page still answers the host and still sends what the user edits.
async function checkStillWorking(page) {
  await page.evaluate(() => {
    window.__fakeNative.hostParameter(5, 16);
    window.__fakeNative.hostParameter(4, 9);
  });
  await page.waitForTimeout(300);
  assert.match(await kickRow(page), /9 \/ 16/, 'host automation still reaches the rings');
  const before = await page.evaluate(() => window.__fakeNative.engineDocuments().length);
  await page.locator('[data-stepper="Hits"] .stepper-btn').nth(1).click();
  await page.waitForTimeout(500);
  const documents = await page.evaluate(() => window.__fakeNative.engineDocuments());
  assert.equal(documents.length, before + 1, 'an edit still sends the engine document');
  assert.match(documents.at(-1), /^rotanova 1\n/);
  assert.doesNotMatch(documents.at(-1), /=(NaN|undefined|null|Infinity|\[object)/);
}

describe('state values the page cannot use', () => {
  test('leave the page as it was, without an error', async () => {
    const { page, context, pageErrors } = await open();
    const settings = await page.evaluate(() => window.__fakeNative.uiDocuments().at(-1));
    const kick = await kickRow(page);
    const refused = [
      ['ui', '%%%not base64%%%'],
      ['ui', encodeState('{ version: 1, song:')],
      ['ui', encodeState('null')],
      ['ui', encodeState(JSON.stringify({ version: 2, song: { channel: 9 } }))],
      ['ui', null],
      ['ui', 42],
      ['windowStorage', '%%%'],
      ['windowStorage', encodeState('\t\t\n\nno tab\nrotanovaWindowScale\tnot base64 %%\n')],
      ['windowStart', '%%%'],
      ['windowSaved', '%%%'],
      ['windowSaved', encodeState('')],
      ['engine', encodeState('rotanova 1\nchannel 9\n')],
      ['note', '60 100'],
      ['no such event', 'x'],
      [undefined, undefined],
      [{}, []],
    ];
    for (const [key, value] of refused) {
      const thrown = await page.evaluate(
        ([k, v]) => {
          try {
            window.stateChanged(k, v);
            return '';
          } catch (error) {
            return String(error);
          }
        },
        [key, value],
      );
      assert.equal(thrown, '', `stateChanged(${JSON.stringify(key)}, ${JSON.stringify(value)})`);
    }
    await page.waitForTimeout(400);
    assert.equal(await kickRow(page), kick);
    assert.equal(await ringRows(page), 16);
    const sentSettings = await page.evaluate(() => window.__fakeNative.uiDocuments().at(-1));
    assert.equal(sentSettings, settings, 'the model is as it was');
    await checkStillWorking(page);
    assert.deepEqual(pageErrors, []);
    await context.close();
  });

  test('a version-1 document with wrong types in every field is taken without an error', async () => {
    const wrong = {
      version: 1,
      song: { kind: 7, root: 'C', scale: null, octave: {}, channel: 'x', melodyBars: -1, pads: 'kit' },
      view: 5,
      presetAt: [1, 2],
      euclid: {
        drums: {
          rings: [
            {
              note: 'x',
              hits: 'many',
              steps: null,
              rotation: {},
              played: 'x.x',
              velocity: [],
              lengthSeq: 5,
              banks: 'two',
              muted: 'no',
            },
            7,
            null,
          ],
          selected: 'first',
          swing: 'lots',
          lengthSeq: {},
          banks: [],
        },
        melodic: 'none',
      },
      melody: { steps: 'x', pulses: null, motion: 3, seed: {}, low: 'C3', high: [], evolve: 'yes' },
    };
    const { page, context, pageErrors } = await open({ ui: JSON.stringify(wrong) });
    assert.equal(await ringRows(page), 16);
    await checkStillWorking(page);
    const engine = await page.evaluate(() => window.__fakeNative.engineDocuments().at(-1));
    assert.doesNotMatch(
      engine,
      /=(NaN|undefined|null|Infinity)\b|=[^ \n]*[a-zA-Z]{3,}(?<!random|walk|chord|down)( |$)/m,
    );
    assert.deepEqual(pageErrors, []);
    await context.close();
  });
});

describe('parameter values the page cannot use', () => {
  test('leave every ring drawable and the page working', async () => {
    const { page, context, pageErrors } = await open();
    const thrown = await page.evaluate(() => {
      const values = [NaN, Infinity, -Infinity, -1e9, 1e9, -0.5, 64.5, '7', null, undefined, {}];
      const indices = [0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 99, 100, -1, 4.5, NaN, '4', 1e12];
      const errors = [];
      for (const index of indices)
        for (const value of values) {
          try {
            window.parameterChanged(index, value);
          } catch (error) {
            errors.push(`${String(index)}, ${String(value)}: ${error}`);
          }
        }
      return errors;
    });
    assert.deepEqual(thrown, []);
    await page.waitForTimeout(1000); // out of the echo window
    assert.equal(await ringRows(page), 16);
    assert.doesNotMatch(
      await page
        .locator('.ring-row')
        .allInnerTexts()
        .then((t) => t.join('\n')),
      /NaN|undefined|Infinity/,
    );
    await checkStillWorking(page);
    assert.deepEqual(pageErrors, []);
    await context.close();
  });
});
