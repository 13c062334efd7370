// The card of the selected ring: its head, the Hits, Steps and Rotation steppers, the length
// sequence, the controls and the actions.
import { h } from './controls.js';
import { ringColour } from './ring-drawing.js';
import { buildCardHead } from './card-head.js';
import { buildSteppers } from './card-steppers.js';
import { buildLengthSection } from './length-section.js';
import { buildControls } from './ring-controls.js';
import { buildActions } from './card-actions.js';

export function buildCard(ed, ringSet, ring) {
  return h(
    'div',
    { class: 'card', style: `--c:${ringColour(ringSet.selected)}` },
    buildCardHead(ed, ringSet, ring),
    buildSteppers(ed, ring),
    buildLengthSection(ed, ringSet, ring),
    buildControls(ed, ring),
    buildActions(ed, ringSet, ring),
  );
}
