// How long the editor panel takes to rebuild, and the playhead to move one step, in Chromium:
// 16 rings of 64 steps with Controls open. Prints the median of 50 runs of each; not a test.
// Run with `npm run bench:editor` (it builds the page first).
import { launchBrowser, openPage } from '../support/browser.mjs';

const RUNS = 50;
const browser = await launchBrowser();
try {
  const { page, pageErrors } = await openPage(browser, { storage: { kestroveEuclidMore: Buffer.from('1').toString('base64') } });
  await page.waitForFunction(() => window.__fakeNative && window.__fakeNative.pageReady);
  await page.waitForSelector('.ring-drawing g.ring-band');
  await page.evaluate(() => {
    for (let r = 0; r < 16; r++) {
      window.__fakeNative.hostParameter(5 + 6 * r, 64);
      window.__fakeNative.hostParameter(4 + 6 * r, 9 + 3 * r);
    }
  });
  await page.waitForFunction(() => document.querySelectorAll('.ring-drawing path').length === 16 * 64);
  if (!(await page.locator('.controls-body').count())) await page.locator('.controls-toggle').click();

  const figures = await page.evaluate(async (runs) => {
    const median = (xs) => {
      const s = [...xs].sort((a, b) => a - b);
      return s.length % 2 ? s[(s.length - 1) / 2] : (s[s.length / 2 - 1] + s[s.length / 2]) / 2;
    };
    const frame = () => new Promise((r) => requestAnimationFrame(() => setTimeout(r, 0)));
    const render = [];
    const renderLayout = [];
    for (let i = 0; i < runs; i++) {
      // Pressing the selected ring's pad: an edit with nothing to record, then the whole panel rebuilt.
      const pad = document.querySelector('.pad.on');
      const t0 = performance.now();
      pad.click();
      const t1 = performance.now();
      void document.querySelector('.editor-panel').offsetHeight;
      const t2 = performance.now();
      render.push(t1 - t0);
      renderLayout.push(t2 - t0);
      await frame();
    }
    const head = [];
    for (let i = 0; i < runs; i++) {
      const t0 = performance.now();
      window.parameterChanged(2, i);
      head.push(performance.now() - t0);
      await frame();
    }
    return {
      render: median(render),
      renderLayout: median(renderLayout),
      playhead: median(head),
      segments: document.querySelectorAll('.ring-drawing path').length,
      controlsOpen: Boolean(document.querySelector('.controls-body')),
    };
  }, RUNS);
  if (pageErrors.length) throw new Error(pageErrors.join('\n'));
  const ms = (v) => `${v.toFixed(3)} ms`;
  console.log(`editor benchmark: ${figures.segments} segments, Controls ${figures.controlsOpen ? 'open' : 'folded'}, median of ${RUNS}`);
  console.log(`  renderEuclidPanel (script)          ${ms(figures.render)}   goal < 8 ms`);
  console.log(`  renderEuclidPanel + style/layout    ${ms(figures.renderLayout)}`);
  console.log(`  playhead update, one step           ${ms(figures.playhead)}   goal < 1 ms`);
} finally {
  await browser.close();
}
