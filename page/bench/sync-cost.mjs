// Prints what one sync costs the page: the engine document and the window settings of a full
// ring set are built every 150 ms and after every edit. Usage: node bench/sync-cost.mjs
import { performance } from 'node:perf_hooks';
import { readFile } from 'node:fs/promises';
import { createModel, euclidOf, activePattern, uiState, restore } from '../src/model/index.js';
import { engineText } from '../src/glue/engine-text.js';

function busyModel() {
  const model = createModel();
  const ringSet = activeRingSet(model);
  ringSet.banks = 8;
  ringSet.lengthSeq = Array.from({ length: 128 }, (_, i) => (i % 5 === 0 ? 8 : 0));
  ringSet.rings.forEach((ring, i) => {
    Object.assign(ring, { hits: 1 + (i % 7), steps: 16 + i, velocityTo: 0.8, accentTo: 0.5, humanize: 0.01 * i });
    delete ring.fromPattern;
    if (i % 3 === 0) Object.assign(ring, { manual: true, banks: 4, lengthSeq: [4, 0, 8, 0, 16] });
  });
  return model;
}

function measure(name, fn, rounds = 2000) {
  for (let i = 0; i < 200; i++) fn();
  const start = performance.now();
  for (let i = 0; i < rounds; i++) fn();
  const perCall = ((performance.now() - start) / rounds) * 1000;
  console.log(`${name.padEnd(40)} ${perCall.toFixed(1).padStart(8)} µs per call`);
}

const model = busyModel();
const settings = uiState(model);
measure('engineText (16 rings, 8 banks)', () => engineText(model));
measure('uiState (16 rings, 8 banks)', () => uiState(model));
measure('euclidOf normalisation', () => euclidOf(model.song, activePattern(model)));
measure('restore + normalisation', () => {
  const m = createModel();
  restore(m, settings);
});
console.log(`${'engine document size'.padEnd(40)} ${String(engineText(model).length).padStart(8)} bytes`);
console.log(`${'window settings size'.padEnd(40)} ${String(settings.length).padStart(8)} bytes`);
try {
  const page = await readFile(new URL('../dist/rotanova.html', import.meta.url));
  console.log(`${'bundled page'.padEnd(40)} ${String(page.length).padStart(8)} bytes`);
} catch {
  console.log('bundled page: not built (npm run build)');
}
