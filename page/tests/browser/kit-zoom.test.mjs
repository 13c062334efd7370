// Zoom and window size of the bundled page in Chromium, against the fake native side.
import { describe, test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { launchBrowser, openReadyPage, encodeState, decodeState } from '../support/browser.mjs';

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
    // The stored scale is in the page before its script runs: it asks for its stored size at once.
    // It keeps its content height for the next opening.
    const { sizes, stores } = await native(page);
    assert.deepEqual(
      stores.map((entry) => entry.key),
      ['rotanovaContentHeight'],
    );
    const height = Number(decodeState(stores[0].value));
    assert.ok(height > 600, `the content height ${height} is that of the drawn editor`);
    assert.deepEqual(sizes, [{ innerWidth: 1100, innerHeight: 820, width: 1250, height: Math.round(1.25 * height) }]);
    await page.evaluate(() => (window.__fakeNative.stores = []));

    // The plug-in resizes the window as asked: the page zooms to it and asks and stores nothing more.
    await page.setViewportSize({ width: 1250, height: Math.round(1.25 * height) });
    await page.waitForTimeout(700);
    assert.equal((await native(page)).sizes.length, 1);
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

// What the page measures its content with: the zoom at each measurement of the sheet's height.
const RECORD_MEASURES = `
  window.__measures = [];
  const own = Object.getOwnPropertyDescriptor(Element.prototype, 'scrollHeight');
  Object.defineProperty(Element.prototype, 'scrollHeight', {
    configurable: true,
    get() {
      if (this.id === 'sheet') window.__measures.push(document.body.style.zoom);
      return own.get.call(this);
    },
  });
`;

describe('start-up', () => {
  const startUp = async (options) => {
    const { page, context } = await open({ ...options, initScripts: [RECORD_MEASURES] });
    const seen = await page.evaluate(() => ({
      measures: window.__measures,
      zoom: document.body.style.zoom,
      controlsOpen: document.querySelector('.controls-body') !== null,
    }));
    return { ...seen, ...(await native(page)), page, context };
  };

  test('the page is laid out once, at the zoom it keeps, at its first opening and with its stored height', async () => {
    const first = await startUp({});
    // The first opening finds nothing stored: the height the page expects of itself (main.js,
    // EXPECTED_HEIGHT) holds. When this fails after a change of the page's layout, set that
    // constant to the stored height this test reports.
    const stored = first.stores.find((entry) => entry.key === 'rotanovaContentHeight');
    assert.equal(first.measures[0], first.zoom, `the page's height is ${stored && decodeState(stored.value)}`);
    assert.notEqual(first.zoom, '');
    assert.ok(stored, JSON.stringify(first.stores));
    await first.context.close();

    const next = await startUp({ storage: { rotanovaContentHeight: stored.value } });
    assert.equal(next.measures[0], next.zoom, `measured at ${JSON.stringify(next.measures)}, zoom ${next.zoom}`);
    assert.ok(Math.abs(Number(next.zoom) - Number(first.zoom)) < 1e-9, `${next.zoom} against ${first.zoom}`);
    assert.deepEqual(next.stores, [], 'the height still holds: nothing is stored');
    assert.deepEqual(next.sizes, first.sizes);
    await next.context.close();
  });

  test('a stored height the content no longer fits is measured again and replaced', async () => {
    const reference = await startUp({});
    const height = Number(decodeState(reference.stores.find((entry) => entry.key === 'rotanovaContentHeight').value));
    await reference.context.close();

    // Content taller than the stored height, or shorter by more than the measuring tolerance (6 px):
    // zoomed again for the content. Shorter within the tolerance: the zoom it was laid out with stays
    // (the content fits it).
    const cases = [
      { stored: 300, kept: false },
      { stored: height - 20, kept: false },
      { stored: height + 12, kept: false },
      { stored: height + 3, kept: true },
    ];
    for (const { stored, kept } of cases) {
      const opened = await startUp({ storage: { rotanovaContentHeight: encodeState(String(stored)) } });
      // The browser keeps a style's zoom to six digits.
      const provisional = Math.min(1100 / 1000, 820 / stored);
      const isProvisional = (zoom) => Math.abs(Number(zoom) - provisional) < 1e-5;
      assert.ok(isProvisional(opened.measures[0]), `stored ${stored}: measured at ${opened.measures[0]}`);
      // Text measures a pixel or two differently at another zoom: within the measuring tolerance.
      if (kept) assert.ok(isProvisional(opened.zoom), `stored ${stored}: ${opened.zoom}`);
      else assert.ok(Math.abs(Number(opened.zoom) - Number(reference.zoom)) < 0.01, `stored ${stored}: ${opened.zoom}`);
      assert.deepEqual(
        opened.stores.map((entry) => entry.key),
        ['rotanovaContentHeight'],
        `stored ${stored}`,
      );
      assert.ok(Math.abs(Number(decodeState(opened.stores[0].value)) - height) <= 6, `stored ${stored}`);
      await opened.context.close();
    }
  });

  test('a content height that changes for good is kept for the next opening', async () => {
    const { page, context, stores } = await startUp({});
    const heightAt = (entry) => Number(decodeState(entry.value));
    const first = stores.filter((entry) => entry.key === 'rotanovaContentHeight');
    assert.equal(first.length, 1);
    await page.locator('.controls-toggle').click();
    await page.waitForFunction(
      () => window.__fakeNative.stores.filter((entry) => entry.key === 'rotanovaContentHeight').length > 1,
      null,
      { timeout: 5000 },
    );
    const kept = (await native(page)).stores.filter((entry) => entry.key === 'rotanovaContentHeight');
    assert.ok(heightAt(kept.at(-1)) > heightAt(first[0]) + 6, JSON.stringify(kept.map(heightAt)));
    await context.close();
  });

  test('the stored settings are drawn from the start, also when only the hello answer brings them', async () => {
    const storage = { kestroveEuclidMore: encodeState('1') };
    const early = await startUp({ storage, initScripts: [] });
    assert.ok(early.controlsOpen);
    await early.context.close();

    // Controls open at the page's first render: recorded as its script ends.
    const atFirstRender = `document.addEventListener('DOMContentLoaded', () => {
      window.__openAtFirstRender = document.querySelector('.controls-body') !== null;
    });`;
    for (const storageBeforeLoad of [true, false]) {
      const { page, context } = await open({ storage, storageBeforeLoad, initScripts: [atFirstRender] });
      const seen = await page.evaluate(() => ({
        first: window.__openAtFirstRender,
        now: document.querySelector('.controls-body') !== null,
      }));
      assert.deepEqual(seen, { first: storageBeforeLoad, now: true }, `storage before load: ${storageBeforeLoad}`);
      await context.close();
    }
  });
});
