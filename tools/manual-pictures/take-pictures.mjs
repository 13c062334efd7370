// Takes the user manual's pictures: the real editor page in Debian's Chromium, with the
// plug-in's side stood in for as the page's browser tests do, brought into each named state
// through the page itself (clicks, and the values a host would send). Two pictures are drawn
// here rather than taken: the chart of what a length sequence plays (from the page's own step
// rules) and the diagram of routing Rotanova's MIDI to an instrument in Ardour.
//
//   node tools/manual-pictures/take-pictures.mjs --page PAGE.html [--out DIR] [--only NAME ...]
//   node tools/manual-pictures/take-pictures.mjs --list      the names of the pictures, one a line
//
// PAGE.html is the bundled editor page (the build's page/rotanova.html, or page/dist/rotanova.html
// after `npm run build` in page/). DIR is docs/images by default. Every picture is written as
// NAME.png; the script fails when any state cannot be reached.
import { mkdir, writeFile } from 'node:fs/promises';
import { dirname, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import { lengthChart } from './length-chart.mjs';
import { ardourRouting } from './ardour-routing.mjs';

const here = dirname(fileURLToPath(import.meta.url));
const top = resolve(here, '../..');

function parseArguments(argv) {
  const options = { out: resolve(top, 'docs/images'), page: process.env.ROTANOVA_PAGE_HTML, only: [], list: false };
  for (let i = 0; i < argv.length; i++) {
    const value = argv[i + 1];
    if (argv[i] === '--list') {
      options.list = true;
      continue;
    }
    if (argv[i] === '--out') options.out = resolve(value);
    else if (argv[i] === '--page') options.page = resolve(value);
    else if (argv[i] === '--only') options.only.push(value);
    else throw new Error(`unknown argument ${argv[i]}`);
    i++;
  }
  if (!options.page && !options.list) throw new Error('--page PAGE.html (the bundled editor page) is needed');
  return options;
}

const options = parseArguments(process.argv.slice(2));
// The browser helpers read the page's path when they load.
if (options.page) process.env.ROTANOVA_PAGE_HTML = options.page;
const { launchBrowser, openPage } = await import('../../page/tests/support/browser.mjs');
// The length chart asks the page's generator module, as the page does: the build writes it beside the page.
if (options.page) {
  process.env.ROTANOVA_GENERATOR_WASM ??= resolve(dirname(options.page), 'generator.wasm');
  await import('../../page/tests/support/generator-wasm.mjs');
}

// A screen large enough that the page asks for a window of its own designed size (1000 px wide,
// its content's height): the pictures show the editor at a zoom of 1.
const SCREEN = { width: 4000, height: 4000 };

async function openEditor(browser, native = {}) {
  const opened = await openPage(browser, { viewport: { width: 1000, height: 1000 }, screen: SCREEN, ...native });
  const { page } = opened;
  await page.waitForFunction(() => window.__fakeNative && window.__fakeNative.pageReady);
  await page.waitForSelector('.ring-drawing g.ring-band');
  await fitWindow(page);
  return opened;
}

// Gives the page the window size it asks for, as the plug-in's window does, until it asks for
// no other and its whole sheet is shown at a zoom of 1.
async function fitWindow(page) {
  for (let round = 0; round < 20; round++) {
    await page.evaluate(() => new Promise((done) => requestAnimationFrame(() => setTimeout(done, 60))));
    const want = await page.evaluate(() => window.__fakeNative.sizes.at(-1));
    const size = page.viewportSize();
    if (want && (Math.abs(want.width - size.width) > 3 || Math.abs(want.height - size.height) > 3)) {
      await page.setViewportSize({ width: want.width, height: want.height });
      continue;
    }
    const settled = await page.evaluate(
      () =>
        Math.abs(parseFloat(document.body.style.zoom || '1') - 1) < 0.01 &&
        document.getElementById('sheet').getBoundingClientRect().bottom <= innerHeight + 6,
    );
    if (settled) break;
  }
  // No pointer resting on a control: no hover colours in the picture.
  await page.mouse.move(0, 0);
}

const chooseMenu = (page, text) =>
  page.locator('.wk-menu:not([hidden]) .wk-menu-item', { hasText: text }).first().click();

async function choosePreset(page, group, name) {
  await page.click('.preset-button');
  await chooseMenu(page, group);
  await chooseMenu(page, name);
  await page.waitForFunction((n) => document.querySelector('.preset-button')?.textContent === n, name);
}

async function selectRing(page, label) {
  await page
    .locator('.ring-row', { has: page.locator('.ring-name', { hasText: label }) })
    .first()
    .click();
  await page.waitForSelector(`.ring-row.on .ring-name:text-is("${label}")`);
}

async function openControls(page) {
  if ((await page.locator('.controls-toggle.on').count()) === 0) await page.click('.controls-toggle');
  await page.waitForSelector('.controls-body');
}

// The toast fades in: wait until it is fully shown, then until it names `text`.
async function toastShows(page, text) {
  await page.waitForFunction((t) => {
    const toast = document.querySelector('.wk-toast');
    return toast && toast.textContent.includes(t) && getComputedStyle(toast).opacity === '1';
  }, text);
}

async function hideToast(page) {
  await page.evaluate(() => document.querySelector('.wk-toast')?.remove());
}

// A picture of the elements' common box, with some room around it, from the whole page.
async function shotOf(page, selectors, margin = 8) {
  const boxes = [];
  for (const selector of selectors) {
    const box = await page.locator(selector).first().boundingBox();
    if (!box) throw new Error(`nothing shown for ${selector}`);
    boxes.push(box);
  }
  const size = page.viewportSize();
  const x = Math.max(0, Math.min(...boxes.map((b) => b.x)) - margin);
  const y = Math.max(0, Math.min(...boxes.map((b) => b.y)) - margin);
  const right = Math.min(size.width, Math.max(...boxes.map((b) => b.x + b.width)) + margin);
  const bottom = Math.min(size.height, Math.max(...boxes.map((b) => b.y + b.height)) + margin);
  return page.screenshot({ clip: { x, y, width: right - x, height: bottom - y } });
}

// Each picture: its name (the file is NAME.png) and how it is taken.
export const PICTURES = [
  {
    name: 'editor',
    // The editor as a new instance opens: the default groove.
    async take(browser) {
      const { page, context } = await openEditor(browser);
      const png = await page.screenshot();
      await context.close();
      return png;
    },
  },
  {
    name: 'presets-menu',
    async take(browser) {
      const { page, context } = await openEditor(browser);
      await page.click('.preset-button');
      await chooseMenu(page, 'Breaks & Hip-hop');
      await page.waitForSelector('.wk-menu:not([hidden]) .wk-menu-item:text-is("Boom bap")');
      const png = await shotOf(page, ['.rn-header', '.wk-menu:not([hidden])']);
      await context.close();
      return png;
    },
  },
  {
    name: 'ring-card',
    // The card of the Snare ring with its Controls open.
    async take(browser) {
      const { page, context } = await openEditor(browser);
      await selectRing(page, 'Snare');
      await openControls(page);
      await fitWindow(page);
      const png = await page.locator('.card').screenshot();
      await context.close();
      return png;
    },
  },
  {
    name: 'length-sequence',
    // "Four on the Floor": the Clap ring has a sequence of its own, 4 steps from beat 13.
    async take(browser) {
      const { page, context } = await openEditor(browser);
      await choosePreset(page, 'House & Techno', 'Four on the Floor');
      await selectRing(page, 'Clap');
      await page.waitForSelector('.len-section.manual');
      await hideToast(page);
      const png = await page.screenshot();
      await context.close();
      return png;
    },
  },
  {
    name: 'length-sequence-plays',
    take: (browser) => drawn(browser, lengthChart()),
  },
  {
    name: 'clear-lengths-dialog',
    async take(browser) {
      const { page, context } = await openEditor(browser);
      await choosePreset(page, 'House & Techno', 'Four on the Floor');
      await selectRing(page, 'Clap');
      await hideToast(page);
      await page.click('.len-clear');
      await page.waitForSelector('.wk-dialog, [role=dialog]');
      const png = await page.screenshot();
      await context.close();
      return png;
    },
  },
  {
    name: 'ring-output',
    // The Rim ring, given three hits, sends controller 74 (Cutoff) on channel 2 and goes back to 0
    // after each hit.
    async take(browser) {
      const { page, context } = await openEditor(browser);
      await selectRing(page, 'Rim');
      for (let i = 0; i < 3; i++) await page.locator('[data-stepper="Hits"] .stepper-btn').nth(1).click();
      await openControls(page);
      await page.selectOption('.card select.ring-output-channel', '2');
      await page.selectOption('.card select.ring-output-cc', '74');
      await page.waitForSelector('.card select.ring-output-ccRest');
      await page.selectOption('.card select.ring-output-ccRest', '0');
      await page.waitForSelector('.ring-row.on .ring-badge');
      await fitWindow(page);
      const png = await page.locator('.side').screenshot();
      await context.close();
      return png;
    },
  },
  {
    name: 'melodic-rings',
    async take(browser) {
      const { page, context } = await openEditor(browser);
      await page.click('[data-kind="melodic"]');
      await page.waitForSelector('.kind-btn.on[data-kind="melodic"]');
      await choosePreset(page, 'Leads & Riffs', 'Euclid riff');
      await hideToast(page);
      await fitWindow(page);
      const png = await page.screenshot();
      await context.close();
      return png;
    },
  },
  {
    name: 'melody-tab',
    async take(browser) {
      const { page, context } = await openEditor(browser);
      await page.click('[data-kind="melodic"]');
      await page.click('[data-tab="melody"]');
      await page.waitForSelector('.melody-tab .mel-stage');
      await fitWindow(page);
      const png = await page.screenshot();
      await context.close();
      return png;
    },
  },
  {
    name: 'preview-playing',
    // The plug-in reports that it previews (Running 2) and where it plays (Playhead 6).
    async take(browser) {
      const { page, context } = await openEditor(browser);
      await page.click('.preview-btn');
      await page.evaluate(() => {
        window.__fakeNative.hostParameter(3, 2);
        window.__fakeNative.hostParameter(2, 6);
      });
      await page.waitForSelector('.preview-btn.is-on');
      const png = await shotOf(page, ['.play-row', '.stage']);
      await context.close();
      return png;
    },
  },
  {
    name: 'clip-saved',
    // A click on "Drag MIDI" saves the clip; the plug-in answers with the file it wrote.
    async take(browser) {
      const { page, context } = await openEditor(browser);
      await page.click('.clip-button');
      await page.waitForFunction(() => window.__fakeNative.log.some((e) => e.text?.startsWith('savefile ')));
      await page.evaluate(() =>
        window.__fakeNative.sendEvent('windowSaved', '/home/you/Documents/Rotanova Clips/Rotanova Rings 1 bar.mid'),
      );
      await toastShows(page, 'Saved Rotanova Rings 1 bar.mid');
      const png = await page.screenshot();
      await context.close();
      return png;
    },
  },
  {
    name: 'undo-redo',
    // After one edit (Kick hits 4 → 5): undo can be pressed, redo not yet.
    async take(browser) {
      const { page, context } = await openEditor(browser);
      await page.locator('[data-stepper="Hits"] .stepper-btn').nth(1).click();
      await page.waitForSelector('.undo-btn:not([disabled])');
      const png = await shotOf(page, ['.play-row', '.tab-row']);
      await context.close();
      return png;
    },
  },
  {
    name: 'ardour-routing',
    take: (browser) => drawn(browser, ardourRouting()),
  },
];

// A drawing of ours (an HTML document with its size) in the same browser.
async function drawn(browser, { html, width, height }) {
  const context = await browser.newContext({ viewport: { width, height } });
  const page = await context.newPage();
  await page.setContent(html);
  const png = await page.screenshot();
  await context.close();
  return png;
}

if (options.list) {
  console.log(PICTURES.map((p) => p.name).join('\n'));
  process.exit(0);
}

const chosen = options.only.length ? PICTURES.filter((p) => options.only.includes(p.name)) : PICTURES;
const unknown = options.only.filter((name) => !PICTURES.some((p) => p.name === name));
if (unknown.length) throw new Error(`no picture named ${unknown.join(', ')}`);

await mkdir(options.out, { recursive: true });
const browser = await launchBrowser();
let failed = 0;
try {
  for (const picture of chosen) {
    try {
      const png = await picture.take(browser);
      await writeFile(resolve(options.out, `${picture.name}.png`), png);
      console.log(`wrote ${picture.name}.png`);
    } catch (error) {
      failed++;
      console.error(`could not take ${picture.name}.png: ${error.message}`);
    }
  }
} finally {
  await browser.close();
}
if (failed) process.exit(1);
