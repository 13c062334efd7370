// Zoom and window size of the bundled page in Chromium, against the fake native side.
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

const native = (page) =>
  page.evaluate(() => ({ sizes: window.__fakeNative.sizes, stores: window.__fakeNative.stores }));

const open = (options) => openReadyPage(browser, options);

describe('window size', () => {
  test('a stored scale of 1.25 asks for a window of 1250 px by 1.25 times the content height', async () => {
    const { page, context } = await open({
      storage: { rotanovaWindowScale: encodeState('1.25') },
      screen: { width: 2560, height: 1600 },
    });
    const { sizes } = await native(page);
    assert.equal(sizes.length, 2);
    const [first, second] = sizes;
    const height = first.height;
    assert.deepEqual(first, { innerWidth: 1100, innerHeight: 820, width: 1000, height });
    assert.ok(height > 600, `the content height ${height} is that of the drawn editor`);
    assert.deepEqual(second, { innerWidth: 1100, innerHeight: 820, width: 1250, height: Math.round(1.25 * height) });

    // The plug-in resizes the window as asked: the page zooms to it and asks and stores nothing more.
    await page.setViewportSize({ width: 1250, height: Math.round(1.25 * height) });
    await page.waitForTimeout(700);
    assert.equal((await native(page)).sizes.length, 2);
    assert.deepEqual((await native(page)).stores, []);
    assert.ok(Math.abs(Number(await page.evaluate(() => document.body.style.zoom)) - 1.25) < 0.01);

    // The user drags the window to a zoom of 0.6: the scale is stored and the proportions restored.
    await page.setViewportSize({ width: 600, height: 900 });
    // Read 200 ms later on the page's own clock, so a slow machine cannot carry the check past the 450 ms.
    const storesSoon = await page.evaluate(
      () => new Promise((done) => setTimeout(() => done(window.__fakeNative.stores.length), 200)),
    );
    assert.equal(storesSoon, 0, 'nothing before the window has settled for 450 ms');
    await page.waitForFunction(() => window.__fakeNative.stores.length > 0, null, { timeout: 5000 });
    await page.waitForTimeout(100);
    const after = await native(page);
    assert.deepEqual(after.stores, [{ key: 'rotanovaWindowScale', value: encodeState('0.6') }]);
    assert.deepEqual(after.sizes.at(-1), {
      innerWidth: 600,
      innerHeight: 900,
      width: 600,
      height: Math.round(0.6 * height),
    });
    await context.close();
  });

  test('the window is kept within 90 % of the screen height', async () => {
    const { page, context } = await open({
      storage: { rotanovaWindowScale: encodeState('1.25') },
      screen: { width: 1920, height: 1080 },
    });
    const { sizes } = await native(page);
    const height = await page.evaluate(() => Math.max(200, Math.ceil(document.getElementById('sheet').scrollHeight)));
    const scale = (0.9 * 1080) / height;
    assert.deepEqual(sizes.at(-1), {
      innerWidth: 1100,
      innerHeight: 820,
      width: Math.round(1000 * scale),
      height: Math.round(height * scale),
    });
    await context.close();
  });

  test('content 5 px taller keeps the window; 7 px taller asks for a new size', async () => {
    const { page, context } = await open({ screen: { width: 2560, height: 1600 } });
    const setSpacer = async (px) => {
      await page.evaluate((h) => {
        let spacer = document.getElementById('test-spacer');
        if (!spacer) {
          spacer = document.createElement('div');
          spacer.id = 'test-spacer';
          document.getElementById('sheet').appendChild(spacer);
        }
        spacer.style.height = h + 'px';
      }, px);
      await page.waitForTimeout(250);
      return (await native(page)).sizes;
    };
    const base = await setSpacer(0);
    const height = base.at(-1).height;
    assert.equal((await setSpacer(5)).length, base.length);
    assert.equal((await setSpacer(0)).length, base.length);
    await page.evaluate(() => (document.getElementById('test-spacer').style.height = '7px'));
    await page.waitForFunction((count) => window.__fakeNative.sizes.length > count, base.length);
    await page.waitForTimeout(100);
    const grown = (await native(page)).sizes;
    assert.equal(grown.length, base.length + 1);
    assert.equal(grown.at(-1).height, height + 7);
    await context.close();
  });

  test('the page is zoomed to fit the window and centred', async () => {
    const { page, context } = await open({ viewport: { width: 1600, height: 700 } });
    const geometry = await page.evaluate(() => {
      const sheet = document.getElementById('sheet').getBoundingClientRect();
      return {
        zoom: Number(document.body.style.zoom),
        left: sheet.left,
        right: innerWidth - sheet.right,
        height: document.getElementById('sheet').scrollHeight,
      };
    });
    assert.ok(Math.abs(geometry.zoom - 700 / Math.max(200, geometry.height)) < 0.01, JSON.stringify(geometry));
    assert.ok(Math.abs(geometry.left - geometry.right) < 2, `centred: ${JSON.stringify(geometry)}`);
    await context.close();
  });
});
