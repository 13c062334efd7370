// The page and the plug-in in step, in Chromium: the bundled page against the fake native side.
import { describe, test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { pathToFileURL } from 'node:url';
import { launchBrowser, openPage, openReadyPage, PAGE_FILE } from '../support/browser.mjs';

let browser;
before(async () => {
  browser = await launchBrowser();
});
after(async () => {
  await browser?.close();
});

const open = (options = {}) => openReadyPage(browser, options);

const log = (page) => page.evaluate(() => window.__fakeNative.log);
const compact = (entries) =>
  entries
    .filter((e) => e.type !== 'plugin')
    .map((e) =>
      e.type === 'setparam'
        ? `set ${e.index}=${e.value}`
        : e.type === 'editparam'
          ? `gesture ${e.index} ${e.started ? 'on' : 'off'}`
          : `state ${e.key}`,
    );
const kickRow = (page) => page.locator('.ring-row[data-ring="0"]').innerText();

// A window settings document as another page would have stored it: Kick 7 in 16 on channel 5.
function storedSettings() {
  return JSON.stringify({
    version: 1,
    song: { kind: 'drums', root: 0, scale: 0, octave: 0, channel: 5, melodyBars: 1 },
    view: 'rings',
    presetAt: {},
    euclid: { drums: { rings: [{ note: 36, hits: 7, steps: 16, rotation: 0 }], selected: 0, swing: 0 }, melodic: null },
    melody: null,
  });
}

describe('hand-shake', () => {
  test('the page says hello only after it has drawn itself, and sends no engine document on its own', async () => {
    const sawRings = `{
      const post = window.postMessage;
      window.postMessage = (m) => {
        if (m === "plugin hello") window.ringRowsAtHello = document.querySelectorAll(".ring-row").length;
        post(m);
      };
    }`;
    const { page, context, pageErrors } = await openPage(browser, { initScripts: [sawRings] });
    await page.waitForFunction(() => window.__fakeNative?.pageReady);
    await page.waitForTimeout(500);
    const plugin = (await log(page)).filter((e) => e.type === 'plugin').map((e) => e.text);
    assert.match(plugin[0], /^size \d+ \d+ \d+ \d+$/, 'the size request comes first');
    assert.equal(plugin.indexOf('hello'), 1);
    assert.equal(await page.evaluate(() => window.ringRowsAtHello), 16);
    assert.match(await kickRow(page), /4 \/ 16/);
    assert.deepEqual(compact(await log(page)), ['state ui']);
    assert.deepEqual(pageErrors, []);
    await context.close();
  });

  test('stored settings are restored and sent to the plug-in once', async () => {
    const { page, context, pageErrors } = await open({ ui: storedSettings() });
    assert.match(await kickRow(page), /7 \/ 16/);
    assert.equal(await page.locator('select').filter({ hasText: 'Ch 16' }).inputValue(), '5');
    await page.waitForTimeout(600);
    const engines = await page.evaluate(() => window.__fakeNative.engineDocuments());
    assert.equal(engines.length, 1);
    assert.match(engines[0], /^channel 5$/m);
    assert.match(engines[0], /^ring note=36 hits=7 steps=16 /m);
    assert.match(engines[0], /^ring note=38 hits=0 .* fromPattern=1 /m, 'the stored set had no snare groove');
    assert.deepEqual(pageErrors, []);
    await context.close();
  });

  test('unreadable stored settings leave the defaults and are reported to the console', async () => {
    for (const [ui, warned] of [
      ['{not json', true],
      [JSON.stringify({ version: 2 }), false],
    ]) {
      const { page, context, pageErrors, consoleMessages } = await open({ ui });
      assert.match(await kickRow(page), /4 \/ 16/);
      assert.equal(
        consoleMessages.some((m) => m.includes('Rotanova: the saved settings could not be read')),
        warned,
        ui,
      );
      assert.deepEqual(pageErrors, []);
      await context.close();
    }
  });
});

describe('in a plain browser tab', () => {
  test('without the plug-in the page draws itself, posts nothing through the browser and keeps working', async () => {
    const context = await browser.newContext({ viewport: { width: 1100, height: 820 } });
    const page = await context.newPage();
    await page.route(/^https?:/, (route) => route.fulfill({ status: 503, body: '' }));
    const errors = [];
    page.on('pageerror', (e) => errors.push(String(e)));
    await page.addInitScript(() => {
      window.windowMessages = 0;
      window.addEventListener('message', () => window.windowMessages++);
    });
    await page.goto(pathToFileURL(PAGE_FILE).href);
    await page.waitForSelector('.ring-row');
    await page.locator('[data-stepper="Hits"] .stepper-btn').nth(1).click();
    await page.waitForTimeout(400);
    assert.match(await page.locator('.ring-row[data-ring="0"]').innerText(), /5 \/ 16/);
    assert.equal(await page.evaluate(() => window.windowMessages), 0);
    assert.deepEqual(errors, []);
    await context.close();
  });
});

describe('edits and automation', () => {
  test('an edit goes out as its parameter in a gesture, then the engine document, then the window settings', async () => {
    const { page, context } = await open();
    const start = (await log(page)).length;
    // Both presses from inside the page, 200 ms apart on the page's own clock: longer than the
    // sync delay, so each press goes out on its own, and shorter than the gesture's end, so both
    // land in one gesture. A busy machine can delay the timers but not reorder them.
    await page.evaluate(
      () =>
        new Promise((resolve) => {
          const press = () => document.querySelectorAll('[data-stepper="Hits"] .stepper-btn')[1].click();
          press();
          setTimeout(() => {
            press();
            resolve();
          }, 200);
        }),
    );
    await page.waitForFunction(
      (from) => window.__fakeNative.log.slice(from).some((e) => e.type === 'editparam' && e.index === 4 && !e.started),
      start,
      { timeout: 5000 },
    );
    await page.waitForTimeout(100);
    const sent = compact((await log(page)).slice(start));
    assert.deepEqual(sent, [
      'gesture 4 on',
      'set 4=5',
      'state engine',
      'state ui',
      'set 4=6',
      'state engine',
      'state ui',
      'gesture 4 off',
    ]);
    const engine = await page.evaluate(() => window.__fakeNative.engineDocuments().at(-1));
    assert.match(engine, /^ring note=36 hits=6 steps=16 /m);
    await context.close();
  });

  test('host automation reaches the drawn rings and is not sent back as a document', async () => {
    const { page, context } = await open();
    const start = (await log(page)).length;
    await page.evaluate(() => {
      window.__fakeNative.hostParameter(4, 9);
      window.__fakeNative.hostParameter(9 + 6 * 2, 1);
    });
    await page.waitForTimeout(400);
    assert.match(await kickRow(page), /9 \/ 16/);
    assert.match(await page.locator('.ring-row[data-ring="2"]').getAttribute('class'), /muted/);
    assert.deepEqual(compact((await log(page)).slice(start)), ['state ui']);
    await context.close();
  });

  test('bad values from the host do not break the page', async () => {
    const { page, context, pageErrors } = await open();
    await page.evaluate(() => {
      parameterChanged(4, NaN);
      parameterChanged(5, 'x');
      parameterChanged(250, 3);
      stateChanged('ui', '%%%');
      stateChanged('windowStorage', '@@@');
      stateChanged('nothing', 'AAAA');
    });
    await page.waitForTimeout(300);
    assert.match(await kickRow(page), /4 \/ 16/);
    assert.deepEqual(pageErrors, []);
    await context.close();
  });
});

describe('preview and audition', () => {
  test('the preview button follows the run state the plug-in reports', async () => {
    const { page, context } = await open();
    const button = page.locator('[data-preview-button]').first();
    const shows = async () => [await button.locator('svg.icon').getAttribute('data-icon'), await button.innerText()];
    assert.deepEqual(await shows(), ['play', 'Preview']);
    await button.click();
    assert.deepEqual(await shows(), ['stop', 'Stop']);
    let states = await page.evaluate(() => [...window.__fakeNative.states.entries()]);
    assert.equal(new Map(states).get('preview'), '1');
    await page.evaluate(() => window.__fakeNative.hostParameter(3, 1));
    assert.deepEqual(await shows(), ['play', 'With DAW']);
    assert.equal(await button.isDisabled(), true);
    await page.evaluate(() => window.__fakeNative.hostParameter(3, 0));
    assert.deepEqual(await shows(), ['play', 'Preview']);
    assert.equal(await button.isDisabled(), false);
    assert.equal(await button.locator('svg').count(), 1, 'one icon, however often the state changed');
    await context.close();
  });

  test('choosing a ring auditions its sound: velocity 100, then 0 after 150 ms', async () => {
    const { page, context } = await open();
    await page.locator('.ring-row[data-ring="2"]').click();
    // The release follows on the page's timer: wait for it rather than guess how busy the machine is.
    await page.waitForFunction(
      () => window.__fakeNative.log.filter((e) => e.type === 'setstate' && e.key === 'note').length >= 2,
    );
    await page.waitForTimeout(100);
    const notes = (await log(page)).filter((e) => e.type === 'setstate' && e.key === 'note').map((e) => e.value);
    assert.deepEqual(notes, ['38 100', '38 0']);
    await context.close();
  });
});
