// What a page costs its browser: Chromium's own counters of layouts, style passes and main-thread
// work (DevTools protocol, Performance.getMetrics), read before and after a stretch of time.
const COUNTERS = [
  'LayoutCount',
  'RecalcStyleCount',
  'TaskDuration',
  'ScriptDuration',
  'LayoutDuration',
  'RecalcStyleDuration',
];

export async function pageCost(page) {
  const cdp = await page.context().newCDPSession(page);
  await cdp.send('Performance.enable');
  const read = async () => {
    const { metrics } = await cdp.send('Performance.getMetrics');
    const byName = new Map(metrics.map((m) => [m.name, m.value]));
    return Object.fromEntries(COUNTERS.map((name) => [name, byName.get(name) ?? 0]));
  };
  const since = async (start) => {
    const now = await read();
    return Object.fromEntries(COUNTERS.map((name) => [name, now[name] - start[name]]));
  };

  // Waits until the page has done no layout and no style pass for `quietMs` (its start-up timers
  // have run out), for at most `timeoutMs`; returns whether it got there. On a busy machine the
  // start-up takes longer, so this waits on the counters rather than for a fixed time.
  async function settle({ quietMs = 700, timeoutMs = 20000 } = {}) {
    const end = Date.now() + timeoutMs;
    let last = await read();
    let quietSince = Date.now();
    while (Date.now() < end) {
      await page.waitForTimeout(100);
      const now = await read();
      if (now.LayoutCount !== last.LayoutCount || now.RecalcStyleCount !== last.RecalcStyleCount)
        quietSince = Date.now();
      else if (Date.now() - quietSince >= quietMs) return true;
      last = now;
    }
    return false;
  }

  return { read, since, settle, detach: () => cdp.detach() };
}
