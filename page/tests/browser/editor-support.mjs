// Helpers shared by the editor's browser tests.
import { before, after } from 'node:test';
import { launchBrowser, openPage } from '../support/browser.mjs';

// One browser for the test file; the returned function opens the editor page in a fresh context.
export function editorPages() {
  let browser;
  before(async () => {
    browser = await launchBrowser();
  });
  after(async () => {
    await browser?.close();
  });
  return (options) => openEditor(browser, options);
}

// The page with the fake native side, once the window has started and the rings are drawn.
export async function openEditor(browser, options = {}) {
  const opened = await openPage(browser, options);
  await opened.page.waitForFunction(() => window.__fakeNative && window.__fakeNative.pageReady);
  await opened.page.waitForSelector('.ring-drawing g.ring-band');
  return opened;
}

export const ringLines = (doc) => doc.filter((l) => l.startsWith('ring '));
export const item = (line, key) => ((line || '').match(new RegExp(`(?:^| )${key}=([^ ]*)`)) || [])[1];

// The newest engine document the page has sent, as lines, once it satisfies `want`:
// { ring: index, items: { key: value } } for items of one ring line, { line: text } for a whole line.
// The sync runs a while after an edit; on a busy machine that while varies, so this waits for the
// document rather than for a fixed time, and hands back what is there either way so the caller's
// assertions say what differs.
export async function engineDoc(page, want = {}, timeout = 10000) {
  try {
    await page.waitForFunction(
      (w) => {
        const doc = window.__fakeNative.engineDocuments().at(-1);
        if (doc === undefined) return false;
        const lines = doc.split('\n');
        if (w.line !== undefined && !lines.includes(w.line)) return false;
        if (w.ring !== undefined) {
          const line = lines.filter((l) => l.startsWith('ring '))[w.ring];
          if (!line) return false;
          const items = new Map(
            line
              .split(' ')
              .slice(1)
              .map((p) => [p.slice(0, p.indexOf('=')), p.slice(p.indexOf('=') + 1)]),
          );
          for (const [k, v] of Object.entries(w.items || {})) if (items.get(k) !== String(v)) return false;
        }
        return true;
      },
      want,
      { timeout, polling: 20 },
    );
  } catch {
    // fall through: the assertions report the difference
  }
  const docs = await page.evaluate(() => window.__fakeNative.engineDocuments());
  return (docs.at(-1) || '').split('\n');
}
