// The selected ring's "Rate": how many of its steps pass in one song step, from a quarter to four
// times the song's, named as a musician would ("×3/2 · triplets"). Also the ring list's badge for
// a ring that does not run at the song's rate.
import { detachRing } from '../model/index.js';
import { RATE_TEXTS, rateLabel, ringRate, ringRateBadge, setRingRate } from '../model/ring-rate.js';
import { h } from './controls.js';

export function buildRingRate(ed, ring) {
  const select = h(
    'select',
    {
      class: 'ring-rate',
      title: "how fast this ring runs against the song's steps: slower, triplets, dotted, faster",
      onchange: () => {
        detachRing(ring, false);
        setRingRate(ring, select.value);
        ed.commit();
        ed.render();
      },
    },
    ...RATE_TEXTS.map((text) => h('option', { value: text, text: rateLabel(text) })),
  );
  select.value = ringRate(ring);
  return h(
    'div',
    { class: 'ring-output' },
    h('label', { class: 'ring-output-choice' }, h('span', { class: 'ctl-label', text: 'Rate' }), select),
  );
}

// Null for a ring at the song's rate.
export function ringRateBadgeElement(ring) {
  const text = ringRateBadge(ring);
  return text ? h('small', { class: 'ring-badge rate', text }) : null;
}
