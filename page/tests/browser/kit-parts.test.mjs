// The window kit's parts in Chromium: storage shim, event dispatch, dialog, menus and toast.
import { describe, test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { launchBrowser } from '../support/browser.mjs';
import { kitHarnessHtml } from '../support/kit-harness.mjs';

let browser;
let html;
before(async () => {
  browser = await launchBrowser();
  html = await kitHarnessHtml();
});
after(async () => {
  await browser?.close();
});

async function open({ clock = false } = {}) {
  const context = await browser.newContext({ viewport: { width: 800, height: 600 } });
  const page = await context.newPage();
  const errors = [];
  page.on('pageerror', (e) => errors.push(String(e)));
  const start = new Date('2026-01-01T00:00:00Z');
  if (clock) await page.clock.install({ time: start });
  await page.setContent(html);
  // Paused: only runFor moves the page's time, however slowly this machine runs the test.
  if (clock) await page.clock.pauseAt(new Date(start.getTime() + 1000));
  return { page, context, errors };
}

const b64 = (text) => Buffer.from(text, 'utf8').toString('base64');

describe('storage', () => {
  test("the page's localStorage is the plug-in's storage", async () => {
    const { page, context } = await open();
    const result = await page.evaluate(() => {
      localStorage.setItem('name', 'Grüße');
      localStorage.setItem('count', 3);
      const read = [localStorage.getItem('name'), localStorage.getItem('count'), localStorage.getItem('missing')];
      localStorage.removeItem('count');
      localStorage.clear();
      return {
        read,
        after: localStorage.getItem('name'),
        posted: window.posted,
        same: localStorage === window.kit.storage,
      };
    });
    assert.deepEqual(result.read, ['Grüße', '3', null]);
    assert.equal(result.after, null);
    assert.equal(result.same, true);
    assert.deepEqual(result.posted, [
      `plugin store name|${b64('Grüße')}`,
      `plugin store count|${b64('3')}`,
      'plugin store count|',
    ]);
    await context.close();
  });

  test('the stored lines arrive with the window storage event; lines without a key are skipped', async () => {
    const { page, context } = await open();
    const lines = `alpha\t${b64('one')}\n\t${b64('no key')}\nno tab\nbeta\t${b64('two\tparts')}\ngamma\t%%%\n`;
    const result = await page.evaluate((value) => {
      let handled = null;
      window.kit.registerEvent('windowSaved', (v) => (handled = v));
      window.kit.stateChanged('windowStorage', value);
      window.kit.stateChanged('windowSaved', 'QUJD');
      window.kit.stateChanged('unknown', 'x');
      return {
        keys: [...Array(localStorage.length).keys()].map((i) => localStorage.key(i)),
        beta: localStorage.getItem('beta'),
        handled,
      };
    }, b64(lines));
    assert.deepEqual(result.keys, ['alpha', 'beta']);
    assert.equal(result.beta, 'two\tparts');
    assert.equal(result.handled, 'QUJD', 'other events reach their handler with the raw value');
    await context.close();
  });
});

describe('dialog', () => {
  const ask = (page, options) =>
    page.evaluate((o) => {
      window.answer = null;
      window.kit.askDialog(o).then((a) => (window.answer = a));
    }, options);
  const answer = async (page) => (await page.waitForFunction(() => window.answer)).jsonValue();

  test('Escape and a press outside the box dismiss with -1; a button answers with its index', async () => {
    const { page, context } = await open();
    await ask(page, { title: 'Keep it?', text: 'Sure?' });
    assert.deepEqual(await page.locator('.wk-dialog button').allInnerTexts(), ['OK', 'Cancel']);
    assert.match(await page.locator('.wk-dialog button').first().getAttribute('class'), /wk-primary/);
    assert.equal(await page.evaluate(() => document.activeElement.textContent), 'OK');
    await page.keyboard.press('Escape');
    assert.deepEqual(await answer(page), { button: -1, text: '' });
    assert.equal(await page.locator('.wk-shade').count(), 0);

    await ask(page, { title: 'Again' });
    await page.mouse.click(5, 5);
    assert.deepEqual(await answer(page), { button: -1, text: '' });
    await ask(page, { title: 'Again' });
    await page.locator('.wk-dialog h2').click();
    assert.equal(await page.locator('.wk-shade').count(), 1, 'a press inside the box keeps it');
    await page.getByRole('button', { name: 'Cancel' }).click();
    assert.deepEqual(await answer(page), { button: 1, text: '' });
    await context.close();
  });

  test('built content can close the dialog with an index; the box is at most 520 px wide', async () => {
    const { page, context } = await open();
    await page.evaluate(() => {
      window.answer = null;
      window.kit
        .askDialog({
          title: 'Pick',
          buttons: ['A', 'B', 'C'],
          build(box, close) {
            const b = document.createElement('button');
            b.id = 'built';
            b.onclick = () => close(2);
            box.appendChild(b);
          },
        })
        .then((a) => (window.answer = a));
    });
    assert.ok((await page.locator('.wk-dialog').boundingBox()).width <= 520);
    await page.locator('#built').click();
    assert.deepEqual(await (await page.waitForFunction(() => window.answer)).jsonValue(), { button: 2, text: '' });
    await context.close();
  });
});

describe('popup menu', () => {
  test('menus nest, go back, run the chosen action and hide on a press outside', async () => {
    const { page, context } = await open();
    await page.evaluate(() => {
      window.chosen = [];
      document.getElementById('anchor-mid').addEventListener('click', (e) =>
        window.kit.popupMenu(e.currentTarget, [
          { label: 'One', action: () => window.chosen.push('one') },
          { label: 'Off', action: () => window.chosen.push('off'), disabled: true },
          { label: 'More', action: [{ label: 'Deep', action: () => window.chosen.push('deep') }] },
        ]),
      );
    });
    const items = () => page.locator('.wk-menu:not([hidden]) .wk-menu-item').allTextContents();
    await page.locator('#anchor-mid').click();
    assert.deepEqual(await items(), ['One', 'Off', 'More  \u203a'], 'the press that opened the menu leaves it open');
    assert.equal(await page.locator('.wk-menu-item', { hasText: 'Off' }).isDisabled(), true);
    await page.locator('.wk-menu-item', { hasText: 'More' }).click();
    assert.deepEqual(await items(), ['\u2039 back', 'Deep']);
    await page.locator('.wk-menu-item', { hasText: 'back' }).click();
    assert.deepEqual(await items(), ['One', 'Off', 'More  \u203a']);
    await page.locator('.wk-menu-item', { hasText: 'More' }).click();
    await page.locator('.wk-menu-item', { hasText: 'Deep' }).click();
    assert.deepEqual(await page.evaluate(() => window.chosen), ['deep']);
    assert.equal(await page.locator('.wk-menu').isHidden(), true);
    await page.locator('#anchor-mid').click();
    await page.waitForTimeout(20);
    await page.mouse.click(750, 580);
    assert.equal(await page.locator('.wk-menu').isHidden(), true);
    await context.close();
  });

  test('placement on a zoomed page: below and right-aligned, above when it does not fit, left-aligned on request', async () => {
    const { page, context } = await open();
    await page.evaluate(() => window.kit.start());
    assert.equal(
      await page.evaluate(() => document.body.style.zoom),
      '0.8',
      'an 800 px window on a page designed 1000 px wide',
    );
    const items = Array.from({ length: 6 }, (_, i) => ({ label: 'Item number ' + i }));
    const place = async (id) => {
      await page.evaluate(
        ([anchorId, list]) => {
          window.kit.popupMenu(
            document.getElementById(anchorId),
            list.map((l) => ({ label: l.label, action: () => {} })),
          );
        },
        [id, items],
      );
      return { menu: await page.locator('.wk-menu').boundingBox(), anchor: await page.locator('#' + id).boundingBox() };
    };
    const top = await place('anchor-top');
    assert.ok(Math.abs(top.menu.y - (top.anchor.y + top.anchor.height + 4)) < 1, '4 px below the anchor');
    assert.ok(Math.abs(top.menu.x + top.menu.width - (top.anchor.x + top.anchor.width)) < 1, 'right edges aligned');
    const bottom = await place('anchor-bottom');
    assert.ok(Math.abs(bottom.menu.y + bottom.menu.height - (bottom.anchor.y - 4)) < 1, '4 px above the anchor');
    assert.ok(Math.abs(bottom.menu.x - Math.max(8, bottom.anchor.x)) < 1, 'left-aligned, within the margin');
    await context.close();
  });
});

describe('toast', () => {
  test('a toast shows the latest text and hides 3.5 s after the latest show', async () => {
    const { page, context } = await open({ clock: true });
    const toast = page.locator('.wk-toast');
    await page.evaluate(() => window.kit.showToast('first'));
    await page.clock.runFor(2000);
    await page.evaluate(() => window.kit.showToast('second'));
    assert.equal(await toast.textContent(), 'second');
    await page.clock.runFor(3000);
    assert.match(await toast.getAttribute('class'), /wk-show/);
    await page.clock.runFor(600);
    assert.doesNotMatch(await toast.getAttribute('class'), /wk-show/);
    await context.close();
  });
});
