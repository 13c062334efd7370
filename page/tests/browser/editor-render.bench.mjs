// How long the editor panel takes to rebuild, and the playhead to move one step, in Chromium:
// 16 rings of 64 steps with Controls open. Prints the median of 50 runs of each; not a test.
// Run with `npm run bench:editor` (it builds the page first).
import { launchBrowser, openPage } from '../support/browser.mjs';

const RUNS = 50;
const browser = await launchBrowser();
try {
  const { page, pageErrors } = await openPage(browser, {
    storage: { kestroveEuclidMore: Buffer.from('1').toString('base64') },
  });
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

  // Each measured piece runs as one dispatched event, so the trace gives its wall time and the time the
  // page's thread really spent on it (the second stays honest on a machine busy with other work).
  await page.evaluate(() => {
    const panel = document.querySelector('.editor-panel');
    const press = () => document.querySelector('.pad.on').click();
    document.addEventListener('bench-render', press);
    document.addEventListener('bench-layout', () => {
      press();
      void panel.offsetHeight;
    });
    document.addEventListener('bench-playhead', (e) => window.parameterChanged(2, e.detail));
    // A real edit: one more hit and one less in turn, so one ring of the drawing is rebuilt each time.
    let up = true;
    document.addEventListener('bench-edit', () => {
      document.querySelectorAll('[data-stepper="Hits"] .stepper-btn')[up ? 1 : 0].click();
      up = !up;
    });
  });
  const cdp = await page.context().newCDPSession(page);
  const events = [];
  cdp.on('Tracing.dataCollected', ({ value }) => events.push(...value));
  const done = new Promise((r) => cdp.once('Tracing.tracingComplete', r));
  await cdp.send('Tracing.start', { categories: 'devtools.timeline', transferMode: 'ReportEvents' });
  await page.evaluate(async (runs) => {
    // Between runs, let the window kit's content measuring (30 ms after a change) and a frame pass,
    // so each run starts on a clean, laid-out page and pays only for its own work.
    const settle = () => new Promise((r) => setTimeout(() => requestAnimationFrame(() => setTimeout(r, 0)), 60));
    for (const type of ['bench-render', 'bench-layout', 'bench-edit']) {
      for (let i = 0; i < runs; i++) {
        // Pressing the selected ring's pad: an edit with nothing to record, then the whole panel rebuilt.
        document.dispatchEvent(new Event(type));
        await settle();
      }
    }
    for (let i = 0; i < runs; i++) {
      document.dispatchEvent(new CustomEvent('bench-playhead', { detail: i }));
      await settle();
    }
  }, RUNS);
  await cdp.send('Tracing.end');
  await done;
  if (pageErrors.length) throw new Error(pageErrors.join('\n'));

  const median = (xs) => {
    const v = [...xs].sort((a, b) => a - b);
    return v.length % 2 ? v[(v.length - 1) / 2] : (v[v.length / 2 - 1] + v[v.length / 2]) / 2;
  };
  const of = (type) => events.filter((e) => e.name === 'EventDispatch' && e.ph === 'X' && e.args?.data?.type === type);
  const segments = await page.locator('.ring-drawing path').count();
  const controls = await page.locator('.controls-body').count();
  console.log(
    `editor benchmark: ${segments} segments, Controls ${controls ? 'open' : 'folded'}, median of ${RUNS} runs`,
  );
  console.log('                                     wall        thread CPU');
  const row = (label, type, goal) => {
    const list = of(type);
    if (list.length !== RUNS) throw new Error(`${type}: ${list.length} traced runs`);
    const wall = median(list.map((e) => e.dur / 1000));
    const cpu = median(list.map((e) => (e.tdur ?? e.dur) / 1000));
    console.log(`  ${label.padEnd(34)} ${wall.toFixed(3).padStart(8)} ms ${cpu.toFixed(3).padStart(8)} ms   ${goal}`);
  };
  row('renderEuclidPanel', 'bench-render', 'goal < 8 ms');
  row('renderEuclidPanel + style/layout', 'bench-layout', '');
  row('an edit of Hits (commit, redraw)', 'bench-edit', '');
  row('playhead update, one step', 'bench-playhead', 'goal < 1 ms');
  // Where the forced style and layout time goes, inside the runs above.
  for (const name of ['UpdateLayoutTree', 'Layout']) {
    const cpu = of('bench-layout').map((run) =>
      events
        .filter((e) => e.name === name && e.ph === 'X' && e.ts >= run.ts && e.ts <= run.ts + run.dur)
        .reduce((sum, e) => sum + (e.tdur ?? e.dur) / 1000, 0),
    );
    console.log(`    of which ${name.padEnd(25)} ${''.padStart(11)} ${median(cpu).toFixed(3).padStart(8)} ms`);
  }
} finally {
  await browser.close();
}
