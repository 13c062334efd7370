// The page writes the engine document with its own code; the plug-in's reader must read every
// value of it as the page meant it. The plug-in's tool prints the document it reads back in the
// plug-in's own writing, which is compared here field by field with what the page wrote.
// Needs ROTANOVA_RENDER: the path of the built rotanova-render tool.
import { describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import { mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { createModel, activeRingSet, activePattern, patternOf } from '../../src/model/index.js';
import { engineText } from '../../src/glue/engine-text.js';
import { encodeText } from '../../common/ui/window-kit/base64.js';

const RENDER = process.env.ROTANOVA_RENDER;
const skip = RENDER ? false : 'ROTANOVA_RENDER is not set: build rotanova-render and run this test through CTest';

// What the plug-in reads from a document, written back by its own writer.
function pluginReading(value) {
  const dir = mkdtempSync(join(tmpdir(), 'rotanova-parity-'));
  try {
    const file = join(dir, 'engine.txt');
    writeFileSync(file, value);
    const run = spawnSync(RENDER, ['--print-document', file], { encoding: 'utf8' });
    assert.equal(run.status, 0, `rotanova-render failed: ${run.stderr}`);
    return run.stdout;
  } finally {
    rmSync(dir, { recursive: true, force: true });
  }
}

// A document as data: globals, ring items and melody items, each value as text.
function parse(text) {
  const doc = { globals: {}, rings: [], melody: null };
  for (const line of text.split('\n').slice(1)) {
    if (!line) continue;
    const [kind, ...rest] = line.split(' ');
    const itemsOf = () =>
      Object.fromEntries(rest.map((item) => [item.slice(0, item.indexOf('=')), item.slice(item.indexOf('=') + 1)]));
    if (kind === 'ring') doc.rings.push(itemsOf());
    else if (kind === 'melody') doc.melody = itemsOf();
    else if (kind === 'lengths') doc.globals.lengths = itemsOf();
    else doc.globals[kind] = rest.join(' ');
  }
  return doc;
}

// Two texts of one value: equal words, or numbers that are the same double ("-" for none).
function sameValue(a, b) {
  if (a === b) return true;
  if (a === '-' || b === '-') return false;
  const x = Number(a);
  const y = Number(b);
  return a !== '' && b !== '' && Number.isFinite(x) && x === y;
}

function assertSameDocument(pageText, pluginText) {
  const page = parse(pageText);
  const plugin = parse(pluginText);
  const compare = (where, p, q) => {
    assert.deepEqual(Object.keys(q), Object.keys(p), `${where}: keys`);
    for (const key of Object.keys(p))
      assert.ok(sameValue(p[key], q[key]), `${where} ${key}: page wrote ${p[key]}, the plug-in read ${q[key]}`);
  };
  const { lengths: pageLengths, ...pageGlobals } = page.globals;
  const { lengths: pluginLengths, ...pluginGlobals } = plugin.globals;
  compare('globals', pageGlobals, pluginGlobals);
  compare('lengths', pageLengths, pluginLengths);
  assert.equal(plugin.rings.length, page.rings.length, 'ring count');
  page.rings.forEach((ring, i) => compare(`ring ${i}`, ring, plugin.rings[i]));
  assert.equal(Boolean(plugin.melody), Boolean(page.melody), 'melody line');
  if (page.melody) compare('melody', page.melody, plugin.melody);
  return plugin;
}

function melodicWithMelody() {
  const model = createModel();
  Object.assign(model.song, { kind: 'melodic', root: 9, scale: 1, octave: -1, channel: 12, melodyBars: 4 });
  const ringSet = activeRingSet(model);
  ringSet.swing = 0.35;
  Object.assign(ringSet.rings[0], {
    velocity: 0.2,
    velocityTo: 0.85,
    accent: 0.1,
    accentTo: 0.6,
    humanize: 1e-7,
    nudge: -0.35,
    octave: 0.3,
    length: 3,
    ratchet: 2,
    soloed: true,
  });
  Object.assign(ringSet.rings[3], { hits: 5, steps: 11, rotation: 10, chance: 0.7 });
  delete ringSet.rings[3].fromPattern;
  model.view = 'melody';
  model.melodyDraft = {
    steps: 64,
    pulses: 9,
    rotation: 5,
    low: 45,
    high: 69,
    motion: 'down',
    seed: 4294967296 + 77,
    noteSteps: 3,
    evolve: true,
    pattern: model.patterns.melodic,
  };
  return model;
}

function withLengthSequences() {
  const model = createModel();
  const ringSet = patternOf(model, 'drums').euclid;
  ringSet.banks = 2;
  ringSet.lengthSeq = [0, 0, 0, 8, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 12];
  Object.assign(ringSet.rings[0], {
    manual: true,
    banks: 3,
    lengthSeq: [4, 0, 16, 0, 0, 0, 0, 0, 64],
    steps: 64,
    hits: 20,
  });
  Object.assign(ringSet.rings[2], { played: [true, false, false, true, false, true, true, false], steps: 8 });
  ringSet.rings[5].muted = true;
  return model;
}

describe("the plug-in reads the page's engine documents", { skip }, () => {
  test('the default drum set', () => {
    const text = engineText(createModel());
    const plugin = assertSameDocument(text, pluginReading(encodeText(text)));
    assert.deepEqual(
      plugin.rings.filter((r) => r.hits !== '0').map((r) => [r.note, r.hits, r.rotation]),
      [
        ['36', '4', '0'],
        ['38', '2', '4'],
        ['42', '8', '0'],
      ],
    );
  });

  test('a melodic set with a melody', () => {
    const text = engineText(melodicWithMelody());
    const plugin = assertSameDocument(text, pluginReading(encodeText(text)));
    assert.equal(plugin.globals.view, 'melody');
    assert.equal(plugin.globals.patternSteps, '64');
    assert.equal(plugin.globals.swing, '0.34999999999999998');
    assert.equal(plugin.rings[0].velocityTo, '0.84999999999999998');
    assert.equal(plugin.rings[0].humanize, '9.9999999999999995e-08');
    assert.equal(plugin.rings[0].note, '57');
    assert.equal(plugin.melody.seed, '77');
    assert.equal(plugin.melody.pool, '45,47,48,50,52,53,55,57,59,60,62,64,65,67,69');
  });

  test('a set with length sequences, a step list and recording', () => {
    const text = engineText(withLengthSequences(), { recording: true });
    const plugin = assertSameDocument(text, pluginReading(encodeText(text)));
    assert.deepEqual(plugin.globals.lengths, { banks: '2', seq: '0,0,0,8,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,12' });
    assert.equal(plugin.globals.minSteps, '192');
    assert.deepEqual(
      [plugin.rings[0].manual, plugin.rings[0].banks, plugin.rings[0].seq],
      ['1', '3', '4,0,16,0,0,0,0,0,64'],
    );
    assert.equal(plugin.rings[2].played, 'x..x.xx.');
    assert.equal(plugin.rings[5].muted, '1');
  });

  test("a new page describes the same rings as the plug-in's built-in default", () => {
    const run = spawnSync(RENDER, ['--print-built-in-document'], { encoding: 'utf8' });
    assert.equal(run.status, 0, `rotanova-render failed: ${run.stderr}`);
    const builtIn = run.stdout;
    assert.match(builtIn, /^rotanova 1\n/);
    const page = pluginReading(engineText(createModel()));
    assert.equal(page, pluginReading(builtIn));
  });
});
