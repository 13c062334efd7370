// The ring list: a row for each ring (its sound, hits and steps, mute and solo) in two columns,
// rings 0-7 on the left and 8-15 on the right, like the pad groups.
import { ringLabel } from '../model/index.js';
import { h } from './controls.js';
import { ringColour } from './ring-drawing.js';
import { hitsOf, stepsOf } from './ring-fields.js';
import { ringToggle } from './mute-solo.js';
import { ringOutputBadgeElement } from './ring-output-section.js';
import { ringRateBadgeElement } from './ring-rate-choice.js';

export function buildRingList(ed, ringSet) {
  const head = () =>
    h('div', { class: 'ring-list-head' }, h('span', { text: 'Sound' }), h('span', { text: 'Hits / Steps' }));
  const rows = h('div', {
    class: 'ring-rows',
    style: `grid-template-rows:repeat(${Math.max(1, Math.ceil(ringSet.rings.length / 2))},auto)`,
  });
  ringSet.rings.forEach((ring, i) => {
    rows.append(
      h(
        'div',
        {
          class: `ring-row${i === ringSet.selected ? ' on' : ''}${ring.muted ? ' muted' : ''}`,
          style: `--c:${ringColour(i)}`,
          role: 'button',
          'data-ring': String(i),
          onclick: () => ed.select(i),
        },
        h('span', { class: 'dot' }),
        h(
          'span',
          { class: 'ring-name' },
          ringLabel(ed.song, ring, ringSet),
          ringOutputBadgeElement(ring),
          ringRateBadgeElement(ring),
        ),
        h('span', { class: 'ring-hs', text: `${hitsOf(ring)} / ${stepsOf(ring)}` }),
        ringToggle(ed, ring, 'muted', 'M'),
        ringToggle(ed, ring, 'soloed', 'S'),
      ),
    );
  });
  return h(
    'div',
    { class: 'ring-list' },
    h('div', { class: 'ring-list-heads' }, head(), ringSet.rings.length > 1 ? head() : null),
    rows,
  );
}
