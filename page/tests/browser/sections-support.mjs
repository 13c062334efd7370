// Shared by the browser tests of the Melody tab, the presets and the clip button: one
// Chromium per test file, pages opened with the fake native side and waited on.
import { before, after } from 'node:test';
import { mkdirSync } from 'node:fs';
import { dirname, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import { launchBrowser, openPage } from '../support/browser.mjs';

export const ARTIFACTS = resolve(dirname(fileURLToPath(import.meta.url)), '../../test-artifacts');

export function screenshotPath(name) {
  mkdirSync(ARTIFACTS, { recursive: true });
  return resolve(ARTIFACTS, name);
}

// Launches the browser before the file's tests and closes it after them; returns
// `open(options)`, which resolves once the page has said hello and drawn `selector`.
export function useBrowser(selector) {
  let browser;
  before(async () => {
    browser = await launchBrowser();
  });
  after(async () => {
    await browser?.close();
  });
  return async function open(options = {}) {
    const opened = await openPage(browser, options);
    await opened.page.waitForFunction(() => window.__fakeNative && window.__fakeNative.pageReady);
    await opened.page.waitForSelector(selector);
    return opened;
  };
}

// The toast's text (read from the tree, so a toast that is fading reads the same).
export const toastText = (page) => page.locator('.wk-toast').textContent();

// Waits until the page has sent an engine document whose lines pass `check` (a
// self-contained function, run in the page); returns the newest such document's lines.
export async function engineDocWhere(page, check) {
  const handle = await page.waitForFunction((source) => {
    const ok = new Function('lines', `return (${source})(lines)`);
    return (
      window.__fakeNative
        .engineDocuments()
        .map((d) => d.split('\n'))
        .reverse()
        .find((lines) => ok(lines)) || false
    );
  }, check.toString());
  return handle.jsonValue();
}
