// The editor panel, rebuilt from the model by every render: the play row, the tab row, and the
// Rings tab (with its bar row) or the Melody tab. The preset controls in the header follow it.
import { euclidLayout } from '../model/index.js';
import { h } from './controls.js';
import { RingDrawing } from './ring-drawing.js';
import { cardOwner } from './length-seq.js';
import { buildRingsTab } from './rings-tab.js';
import { buildBarRow } from './bar-row.js';
import { buildTabRow } from './tab-row.js';
import { buildPlayRow } from './play-row.js';
import { setChildren } from './set-children.js';
import { guarded } from './guarded.js';

// `parts`: the frame's elements, the plug-in bar, the playhead's show(step) and the page's
// sections (melodyTab, presetControls, clipButton; each draws into a container given the editor).
export function renderPanel(ed, { frame, pluginBar, showPlayhead, sections }) {
  const pattern = ed.pattern();
  const ringSet = ed.euclid();
  if (ed.kind === 'drums' && ed.view === 'melody') ed.view = 'rings';
  ringSet.selected = Math.min(
    Math.max(0, Number.isInteger(ringSet.selected) ? ringSet.selected : 0),
    Math.max(0, ringSet.rings.length - 1),
  );
  if (!ed.dragging) ed.history().take(ringSet);
  ed.shownRingSet = ringSet;
  ed.layout = euclidLayout(pattern, ringSet, ed.recordingOn ? cardOwner(ringSet) : null);

  // The bar's "Note" shows the selected ring, so the bar follows every panel render.
  pluginBar.sync(ringSet);
  frame.presetSlot.replaceChildren();
  guarded(() => sections.presetControls(frame.presetSlot, ed));

  ed.beatButtons = [];
  ed.bankButtons = [];
  let content;
  if (ed.view === 'melody') {
    content = h('div', { class: 'melody-tab' });
    guarded(() => sections.melodyTab(content, ed));
  } else {
    if (!ed.drawing) ed.drawing = new RingDrawing();
    content = buildRingsTab(ed, ringSet);
  }
  const rows = [buildPlayRow(ed, sections.clipButton), buildTabRow(ed)];
  if (ed.view === 'rings') rows.push(buildBarRow(ed, ringSet));
  rows.push(content);
  setChildren(frame.panel, rows);
  guarded(() => ed.glue.updatePreviewButtons());
  if (ed.view === 'rings' && ed.lastStep !== null && !ed.rendering) {
    ed.rendering = true;
    try {
      showPlayhead(ed.lastStep);
    } finally {
      ed.rendering = false;
    }
  }
}
