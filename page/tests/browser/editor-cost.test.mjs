// What the open editor costs while the DAW runs: nothing while nobody touches it, and at most one
// small update per step while it plays. Chromium's own counters (tests/support/page-cost.mjs).
import test from 'node:test';
import assert from 'node:assert/strict';
import { editorPages } from './editor-support.mjs';
import { pageCost } from '../support/page-cost.mjs';

const open = editorPages();

test('an idle editor lays nothing out and restyles nothing for 5 s', async (t) => {
  const { page, pageErrors } = await open();
  const cost = await pageCost(page);
  assert.ok(await cost.settle(), 'the page settled after its start-up');
  // The plug-in repeats its output values while nothing plays; the page must not redraw for them.
  await page.evaluate(() => {
    window.__repeats = setInterval(() => {
      window.parameterChanged(2, -1);
      window.parameterChanged(3, 0);
    }, 16);
  });
  const start = await cost.read();
  await page.waitForTimeout(5000);
  const spent = await cost.since(start);
  await page.evaluate(() => clearInterval(window.__repeats));
  t.diagnostic(`5 s idle: ${Math.round(spent.TaskDuration * 1000)} ms of main-thread work`);
  assert.equal(spent.LayoutCount, 0, `layouts in 5 s: ${spent.LayoutCount}`);
  assert.equal(spent.RecalcStyleCount, 0, `style passes in 5 s: ${spent.RecalcStyleCount}`);
  assert.deepEqual(pageErrors, []);
  await page.context().close();
});

// The plug-in's side of a preview: the running value, then the playhead as the editor's idle tick
// reports it (every 16 ms, the same step many times over) until `steps` steps of 125 ms have passed
// (16 steps to the bar at 120 BPM). Resolves to the number of different steps the page was given.
function playSteps(steps) {
  return new Promise((done) => {
    window.parameterChanged(3, 2);
    const begin = performance.now();
    const seen = new Set();
    const tick = () => {
      const step = Math.floor((performance.now() - begin) / 125);
      if (step >= steps) {
        done(seen.size);
        return;
      }
      seen.add(step);
      window.parameterChanged(2, step);
      setTimeout(tick, 16);
    };
    tick();
  });
}

test('a playing editor makes at most one update per step', async (t) => {
  const { page, pageErrors } = await open();
  const cost = await pageCost(page);
  await page.locator('[data-preview-button]').first().click();
  await page.evaluate(() => window.parameterChanged(3, 2));
  assert.ok(await cost.settle(), 'the page settled after the preview started');

  const start = await cost.read();
  const steps = await page.evaluate(playSteps, 24);
  // The last step's update is drawn in the frame after it was given.
  await page.evaluate(() => new Promise((done) => requestAnimationFrame(() => requestAnimationFrame(done))));
  const spent = await cost.since(start);
  t.diagnostic(
    `${steps} steps: ${spent.RecalcStyleCount} style passes, ${spent.LayoutCount} layouts, ` +
      `${Math.round(spent.TaskDuration * 1000)} ms of main-thread work`,
  );
  assert.ok(steps > 0);
  assert.ok(spent.RecalcStyleCount <= steps, `${spent.RecalcStyleCount} style passes for ${steps} steps`);
  assert.ok(spent.LayoutCount <= steps, `${spent.LayoutCount} layouts for ${steps} steps`);
  // The playhead is shown: the hand turns, and one segment of the outer ring is marked.
  assert.equal(await page.locator('.ring-drawing .ring-hand').getAttribute('visibility'), 'visible');
  assert.equal(await page.locator('[data-beat].now').count(), 1);
  assert.deepEqual(pageErrors, []);
  await page.context().close();
});
