// The largest engine and window settings documents the page can write: both ring sets full (16
// rings each), every optional member present, every number at its longest text (reals with 17
// significant digits and an exponent, integers at the top of their ranges), full step lists and
// length sequences over all eight banks on every ring and on each ring set, and the melody line
// with a chromatic pool over all 128 notes. Hosts must carry these through their event buffers.
//
// As a program it writes the two documents, as the page sends them (base64 of the UTF-8 text),
// into the folder it is given: largest-engine.b64 and largest-ui.b64.
import { writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { pathToFileURL } from 'node:url';
import { createModel, EUCLID_BANK_BEATS, MAX_BANKS, MAX_RINGS, SCALE_TABLE } from '../../src/model/index.js';
import { uiState } from '../../src/model/settings.js';
import { engineText } from '../../src/glue/engine-text.js';
import { encodeText } from '../../common/ui/window-kit/base64.js';

// The longest texts String() gives for reals in the page's ranges.
const LONG_UNIT = 1.2345678901234567e-7; // 0..1
const LONG_SIGNED = -1.2345678901234567e-7; // -0.5..0.5
const FULL_SEQUENCE = Array.from({ length: MAX_BANKS * EUCLID_BANK_BEATS }, () => 64);
const CHROMATIC = SCALE_TABLE.findIndex((scale) => scale.intervals.length === 12);

function longestRing(note, degree) {
  return {
    note,
    hits: 63,
    steps: 64,
    rotation: 63,
    velocity: LONG_UNIT,
    velocityTo: LONG_UNIT,
    accent: LONG_UNIT,
    accentTo: LONG_UNIT,
    chance: LONG_UNIT,
    ratchet: 4,
    humanize: LONG_UNIT,
    nudge: LONG_SIGNED,
    length: 16,
    octave: LONG_UNIT,
    muted: true,
    soloed: true,
    manual: true,
    lengthSeq: FULL_SEQUENCE.slice(),
    banks: MAX_BANKS,
    played: Array.from({ length: 64 }, () => false),
    channel: 16,
    cc: 119,
    ccRest: 127,
    ...(degree === undefined ? {} : { degree }),
  };
}

function longestRingSet(melodic) {
  return {
    rings: Array.from({ length: MAX_RINGS }, (_, i) => longestRing(100 + i, melodic ? 24 - i : undefined)),
    selected: MAX_RINGS - 1,
    swing: LONG_UNIT,
    lengthSeq: FULL_SEQUENCE.slice(),
    banks: MAX_BANKS,
    ...(melodic ? { scale: CHROMATIC } : {}),
  };
}

export function largestModel() {
  const model = createModel();
  Object.assign(model.song, { kind: 'melodic', root: 11, scale: CHROMATIC, octave: -2, channel: 16, melodyBars: 8 });
  model.view = 'melody';
  model.presetAt = { 'rings:drums': 9999, 'rings:melodic': 9999, melody: 9999 };
  model.patterns.drums.euclid = longestRingSet(false);
  model.patterns.melodic.euclid = longestRingSet(true);
  model.melodyDraft = {
    steps: 64,
    pulses: 64,
    rotation: 63,
    low: 0,
    high: 127,
    motion: 'random',
    seed: 4294967295,
    noteSteps: 16,
    evolve: true,
    pattern: model.patterns.melodic,
  };
  return model;
}

// The two documents as the page sends them with setState: base64 of their UTF-8 text.
export function largestStateValues() {
  const model = largestModel();
  const engine = engineText(model, { recording: true });
  const ui = uiState(model);
  return { engine: encodeText(engine), ui: encodeText(ui), engineText: engine, uiText: ui };
}

if (import.meta.url === pathToFileURL(process.argv[1]).href) {
  const folder = process.argv[2];
  if (!folder) {
    console.error('usage: largest-documents.mjs FOLDER');
    process.exit(2);
  }
  const values = largestStateValues();
  writeFileSync(join(folder, 'largest-engine.b64'), values.engine);
  writeFileSync(join(folder, 'largest-ui.b64'), values.ui);
  console.log(
    `engine ${values.engineText.length} bytes (${values.engine.length} in base64), ` +
      `ui ${values.uiText.length} bytes (${values.ui.length} in base64)`,
  );
}
