// The mute and solo toggles of a ring, in the ring list and on the card.
import { h } from './controls.js';

const TIPS = { muted: 'mute this ring', soloed: 'solo: only the soloed rings play' };

// `field` is "muted" or "soloed"; a press toggles it (no change of selection).
export function ringToggle(ed, ring, field, text) {
  return h('button', {
    type: 'button',
    class: `tgl tgl-${field}${ring[field] ? ' on' : ''}`,
    text,
    title: TIPS[field],
    onclick: (e) => {
      e.stopPropagation();
      ring[field] = !ring[field];
      ed.commit();
      ed.render();
    },
  });
}
