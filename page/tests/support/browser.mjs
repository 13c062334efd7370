// Opens the bundled page in Debian's Chromium with the fake native side in place.
import { chromium } from 'playwright-core';
import { existsSync } from 'node:fs';
import { dirname, resolve } from 'node:path';
import { fileURLToPath, pathToFileURL } from 'node:url';
import { installFakeNative } from './fake-native.mjs';

const here = dirname(fileURLToPath(import.meta.url));
export const PAGE_FILE = resolve(process.env.ROTANOVA_PAGE_HTML || resolve(here, '../../dist/rotanova.html'));
const CHROMIUM = process.env.ROTANOVA_CHROMIUM || '/usr/bin/chromium';

export async function launchBrowser() {
  if (!existsSync(PAGE_FILE)) throw new Error(`no bundled page at ${PAGE_FILE}: run "npm run build" first`);
  return launchChromium();
}

// Debian's Chromium, headless, quiet on the network: for any local page.
export function launchChromium() {
  return chromium.launch({
    executablePath: CHROMIUM,
    headless: true,
    args: [
      '--no-sandbox',
      '--disable-gpu',
      '--disable-background-networking',
      '--disable-component-update',
      '--no-first-run',
      '--disable-sync',
    ],
  });
}

// A page with the fake native side installed before the page's script runs. `options.storage`
// holds the window storage (values already base64, as on disk), `options.ui` a held "ui" text.
// `options.versions` answers the versions list request (a JSON value, or a status number);
// `options.initScripts` run after the fake native side is in place, before the page's script.
export async function openPage(browser, options = {}) {
  const { viewport = { width: 1100, height: 820 }, versions = 503, screen, initScripts = [], ...native } = options;
  const context = await browser.newContext({ viewport, screen: screen || { width: 1920, height: 1080 } });
  const page = await context.newPage();
  const versionRequests = [];
  await page.route('**/*', (route) => {
    const url = route.request().url();
    if (url.startsWith('file:')) return route.continue();
    versionRequests.push({ url, headers: route.request().headers() });
    if (typeof versions === 'number') return route.fulfill({ status: versions, body: '' });
    return route.fulfill({ status: 200, contentType: 'application/json', body: JSON.stringify(versions) });
  });
  const consoleMessages = [];
  page.on('console', (message) => consoleMessages.push(message.text()));
  const pageErrors = [];
  page.on('pageerror', (error) => pageErrors.push(String(error)));
  await page.addInitScript(`(${installFakeNative.toString()})(window, ${JSON.stringify(native)});`);
  for (const script of initScripts) await page.addInitScript(script);
  await page.goto(pathToFileURL(PAGE_FILE).href);
  return { page, context, consoleMessages, pageErrors, versionRequests };
}

// openPage, then wait until the page has greeted the plug-in and settled after its start-up.
export async function openReadyPage(browser, options = {}) {
  const opened = await openPage(browser, options);
  await opened.page.waitForFunction(() => window.__fakeNative?.pageReady);
  await opened.page.waitForTimeout(300);
  return opened;
}

// The fake native side's record, read from the page.
export function nativeLog(page) {
  return page.evaluate(() => window.__fakeNative.log);
}

export function decodeState(value) {
  return Buffer.from(value, 'base64').toString('utf8');
}

export function encodeState(text) {
  return Buffer.from(text, 'utf8').toString('base64');
}
