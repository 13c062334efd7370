// The card's actions: Randomize, and Clear (a melodic ring that has no hits is removed instead,
// unless it is the last ring).
import { detachRing } from '../model/index.js';
import { h } from './controls.js';
import { icon } from '../icons/index.js';
import { hitsOf, stepsOf } from './ring-fields.js';

export function buildActions(ed, ringSet, ring) {
  const melodic = ed.kind === 'melodic';
  const randomize = h(
    'button',
    {
      type: 'button',
      class: 'act-random',
      title: 'new hits and rotation for this ring',
      onclick: () =>
        ed.edit(() => {
          detachRing(ring, true);
          const steps = stepsOf(ring);
          ring.hits = 1 + Math.floor(Math.random() * (steps - 1));
          ring.rotation = Math.floor(Math.random() * steps);
        }),
    },
    icon('dice'),
    'Randomize',
  );
  let second;
  if (melodic && hitsOf(ring) === 0 && ringSet.rings.length > 1) {
    second = h('button', {
      type: 'button',
      class: 'act-remove',
      text: '✕ Remove ring',
      title: 'take this ring away (its notes in the pattern stay)',
      onclick: () =>
        ed.edit((ringSet) => {
          const i = ringSet.selected;
          ringSet.rings.splice(i, 1);
          ringSet.selected = Math.max(0, i - 1);
        }),
    });
  } else {
    second = h('button', {
      type: 'button',
      class: 'act-clear',
      text: '✕ Clear',
      title: melodic ? 'no hits on this ring (tap again with no hits: remove the ring)' : undefined,
      onclick: () =>
        ed.edit(() => {
          detachRing(ring, true);
          ring.hits = 0;
        }),
    });
  }
  return h('div', { class: 'card-actions' }, randomize, second);
}
