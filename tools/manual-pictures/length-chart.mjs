// What "Four on the Floor" plays over its four bars, step by step, drawn from the page's own
// model: the preset applied as the Presets menu applies it, then every heard ring's hits from
// the step rules the clip writer uses (and the engine plays by). The Clap ring's length
// sequence shows in its fourth bar: from beat 13 it loops 4 steps long, its hits spread anew.
import {
  activePattern,
  createModel,
  euclidLayout,
  heardRings,
  ringHitAt,
  ringLabel,
} from "../../page/src/model/index.js";
import {
  choosePreset,
  presetsFor,
} from "../../page/src/presets/preset-menu.js";
import { ringColour } from "../../page/src/editor/ring-drawing.js";

const PRESET = "Four on the Floor";

const escape = (text) =>
  String(text).replace(/[&<>"]/g, (c) => `&#${c.charCodeAt(0)};`);

export function lengthChart() {
  const model = createModel();
  const index = presetsFor("rings:drums").findIndex((p) => p.name === PRESET);
  if (index < 0) throw new Error(`no drum preset ${PRESET}`);
  choosePreset(
    { model, toast() {}, commit() {}, render() {}, showBank() {} },
    "rings:drums",
    index,
  );
  const pattern = activePattern(model);
  const ringSet = pattern.euclid;
  const layout = euclidLayout(pattern, ringSet);
  const rings = heardRings(ringSet);

  const cell = 13;
  const labelWidth = 110;
  const gapEvery = layout.stepsPerBeat;
  const x = (step) =>
    labelWidth +
    step * cell +
    Math.floor(step / gapEvery) * 2 +
    Math.floor(step / layout.stepsPerBar) * 6;
  const width = x(layout.steps) + 16;
  const rowHeight = 24;
  const top = 34;
  const height = top + rings.length * rowHeight + 44;
  const parts = [];
  for (let bar = 0; bar < layout.bars; bar++) {
    parts.push(
      `<text x="${x(bar * layout.stepsPerBar)}" y="20" class="bar">bar ${bar + 1}</text>`,
    );
  }
  rings.forEach((ring, row) => {
    const i = ringSet.rings.indexOf(ring);
    const y = top + row * rowHeight;
    parts.push(
      `<text x="8" y="${y + 14}" class="name">${escape(ringLabel(model.song, ring, ringSet))}</text>`,
    );
    for (let step = 0; step < layout.steps; step++) {
      const hit = ringHitAt(ringSet, ring, step, layout.stepsPerBar);
      const fill = hit ? ringColour(i) : "#1f2933";
      parts.push(
        `<rect x="${x(step)}" y="${y}" width="${cell - 2}" height="18" rx="2" fill="${fill}"/>`,
      );
    }
  });
  // Beat 13 (the first beat of bar 4), where the Clap's sequence changes its length.
  const beat13 = 12 * layout.stepsPerBeat;
  const markY = top + rings.length * rowHeight + 4;
  parts.push(
    `<path d="M${x(beat13) + 5} ${markY + 10} l0 -8 m-4 4 l4 -4 l4 4" stroke="#edf2f5" fill="none" stroke-width="1.5"/>`,
    `<text x="${x(beat13) - 4}" y="${markY + 22}" class="note" text-anchor="end">beat 13: from here the Clap plays 4 steps long</text>`,
  );
  const html = `<!doctype html><html><head><style>
    body { margin: 0; background: #0b1015; }
    text { font-family: sans-serif; fill: #edf2f5; }
    .bar { font-size: 13px; fill: #b2bfcb; }
    .name { font-size: 13px; }
    .note { font-size: 13px; fill: #edf2f5; }
  </style></head><body><svg xmlns="http://www.w3.org/2000/svg" width="${width}" height="${height}">${parts.join("")}</svg></body></html>`;
  return { html, width, height };
}
