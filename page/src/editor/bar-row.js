// The bar row of the Rings tab: the ring set's swing and "+ Ring" (melodic rings only: a ring on a
// degree no ring has yet).
import { MAX_RINGS, degreeNote, newRing, scaleIntervals } from '../model/index.js';
import { h, percentSlider } from './controls.js';
import { degreeChoiceLabel, realIn } from './ring-fields.js';

export function buildBarRow(ed, ringSet) {
  const drums = ed.kind === 'drums';
  const full = ringSet.rings.length >= MAX_RINGS;
  const add = h('button', {
    type: 'button',
    class: 'add-ring-btn',
    text: '+ Ring',
    disabled: drums || full,
    title: drums ? 'every pad of the kit has its ring' : 'another sound with a ring of its own',
  });
  add.addEventListener('click', () => {
    if (drums || full) return;
    const song = ed.song;
    const n = scaleIntervals(song, ringSet).length;
    const used = new Set(ringSet.rings.map((r) => r.degree));
    const items = [];
    for (let d = 0; d <= 2 * n; d++) {
      if (used.has(d)) continue;
      items.push({
        label: degreeChoiceLabel(song, ringSet, d),
        action: () => {
          const ringSet = ed.euclid();
          if (ringSet.rings.length >= MAX_RINGS) return;
          const ring = { ...newRing(degreeNote(song, ringSet, d), 4, 16), degree: d };
          ringSet.rings.push(ring);
          ringSet.selected = ringSet.rings.length - 1;
          ed.audition(ring.note);
          ed.commit();
          ed.render();
        },
      });
    }
    ed.popupMenu(add, items);
  });
  return h(
    'div',
    { class: 'bar-row' },
    percentSlider(
      {
        label: 'Swing',
        value: realIn(ringSet.swing, 0, 0.5, 0),
        high: 0.5,
        tip: 'every second step a little later',
        apply: (v) => {
          ringSet.swing = v;
        },
      },
      ed,
    ),
    add,
  );
}
