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
export function buildRingsTab(ed, rs) {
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
  fillStage(ed, rs, tab);
  const ring = rs.rings[rs.selected];
  const side = h('div', { class: 'side' }, buildRingList(ed, rs), ring ? buildCard(ed, rs, ring) : null);
  setChildren(tab.el, [tab.stage, side]);
  return tab.el;
}

// The drawing, and the pads of the group of eight rings the selected ring is in.
function fillStage(ed, rs, tab) {
  const drawing = ed.drawing;
  drawing.render(rs);
  if (!drawing.listening) {
    drawing.listening = true;
    drawing.svg.addEventListener('pointerdown', (e) => {
      const set = ed.euclid();
      const rect = drawing.svg.getBoundingClientRect();
      const i = ringAtPoint(e.clientX - rect.left, e.clientY - rect.top, rect.width, set.rings.length);
      if (i < 0 || i === set.selected) return;
      ed.select(i);
    });
  }
  const start = rs.selected >= 8 ? 8 : 0;
  const group = [];
  for (let i = start; i < Math.min(start + 8, rs.rings.length); i++) group.push(i);
  const leftCount = Math.min(4, Math.ceil(group.length / 2));
  const pad = (i) => {
    const ring = rs.rings[i];
    const melodic = ed.kind === 'melodic' && Number.isFinite(ring.degree);
    const content = melodic
      ? [h('b', { text: degreeLabel(ed.song, rs, ring.degree) }), ' ', h('small', { text: noteName(ring.note) })]
      : [ringLabel(ed.song, ring, rs)];
    return h(
      'button',
      {
        type: 'button',
        class: `pad${i === rs.selected ? ' on' : ''}${ring.muted ? ' muted' : ''}`,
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
