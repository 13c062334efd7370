// The Rings tab: the stage (the drawn rings between two columns of pads) and the side column (the
// ring list and the card of the selected ring).
import { degreeLabel, noteName, ringLabel } from '../model/index.js';
import { h } from './controls.js';
import { ringColour, ringAtPoint } from './ring-drawing.js';
import { buildRingList } from './ring-list.js';
import { buildCard } from './ring-card.js';
import { setChildren } from './set-children.js';

// The tab and its stage are kept from render to render, so the drawing never leaves the document: a
// detached and re-attached drawing would have all its segments styled and laid out again.
export function buildRingsTab(ed, ringSet) {
  if (!ed.ringsTab) {
    const padsLeft = h('div', { class: 'pads pads-left' });
    const padsRight = h('div', { class: 'pads pads-right' });
    const stage = h(
      'div',
      { class: 'stage' },
      padsLeft,
      h('div', { class: 'drawing-wrap' }, ed.drawing.svg),
      padsRight,
    );
    ed.ringsTab = { el: h('div', { class: 'rings-tab' }, stage), stage, padsLeft, padsRight };
  }
  const tab = ed.ringsTab;
  fillStage(ed, ringSet, tab);
  const ring = ringSet.rings[ringSet.selected];
  const side = h('div', { class: 'side' }, buildRingList(ed, ringSet), ring ? buildCard(ed, ringSet, ring) : null);
  setChildren(tab.el, [tab.stage, side]);
  return tab.el;
}

// The drawing, and the pads of the group of eight rings the selected ring is in.
function fillStage(ed, ringSet, tab) {
  const drawing = ed.drawing;
  drawing.render(ringSet);
  if (!drawing.listening) {
    drawing.listening = true;
    drawing.svg.addEventListener('pointerdown', (e) => {
      const ringSet = ed.euclid();
      const rect = drawing.svg.getBoundingClientRect();
      const i = ringAtPoint(e.clientX - rect.left, e.clientY - rect.top, rect.width, ringSet.rings.length);
      if (i < 0 || i === ringSet.selected) return;
      ed.select(i);
    });
  }
  const start = ringSet.selected >= 8 ? 8 : 0;
  const group = [];
  for (let i = start; i < Math.min(start + 8, ringSet.rings.length); i++) group.push(i);
  const leftCount = Math.min(4, Math.ceil(group.length / 2));
  const pad = (i) => {
    const ring = ringSet.rings[i];
    const melodic = ed.kind === 'melodic' && Number.isFinite(ring.degree);
    const content = melodic
      ? [h('b', { text: degreeLabel(ed.song, ringSet, ring.degree) }), ' ', h('small', { text: noteName(ring.note) })]
      : [ringLabel(ed.song, ring, ringSet)];
    return h(
      'button',
      {
        type: 'button',
        class: `pad${i === ringSet.selected ? ' on' : ''}${ring.muted ? ' muted' : ''}`,
        style: `--c:${ringColour(i)}`,
        title: 'choose this ring and hear its sound',
        'data-ring': String(i),
        onclick: () => ed.select(i),
      },
      ...content,
    );
  };
  tab.padsLeft.replaceChildren(...group.slice(0, leftCount).map(pad));
  tab.padsRight.replaceChildren(...group.slice(leftCount).map(pad));
}
