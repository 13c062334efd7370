// The card's Hits, Steps and Rotation steppers. A rhythm edit makes the ring the user's own and
// drops its fixed step list, except a rotation, which turns the list with it.
import { RING_FIELD, detachRing } from '../model/index.js';
import { h, stepper } from './controls.js';
import { hitsOf, hitsRange, rotationOf, rotationRange, stepsOf } from './ring-fields.js';

export function buildSteppers(ed, ring) {
  const steps = stepsOf(ring);
  const [fewestHits, mostHits] = hitsRange(ring);
  const [firstRotation, lastRotation] = rotationRange(ring);
  return h(
    'div',
    { class: 'steppers' },
    stepper(
      {
        label: 'Hits',
        value: hitsOf(ring),
        min: fewestHits,
        max: mostHits,
        tip: 'how many hits, spread as evenly as they go',
        apply: (v) => {
          detachRing(ring, true);
          ring.hits = v;
        },
      },
      ed,
    ),
    stepper(
      {
        label: 'Steps',
        value: steps,
        min: RING_FIELD.steps.minimum,
        max: RING_FIELD.steps.maximum,
        tip: "the ring's length: it repeats over the whole pattern",
        apply: (v) => {
          detachRing(ring, true);
          ring.steps = v;
          ring.hits = Math.min(hitsOf(ring), v);
          ring.rotation = Math.min(rotationOf(ring), v - 1);
        },
      },
      ed,
    ),
    stepper(
      {
        label: 'Rotation',
        value: rotationOf(ring),
        min: firstRotation,
        max: lastRotation,
        tip: 'shift the rhythm along the steps',
        apply: (v) => {
          const n = stepsOf(ring);
          if (Array.isArray(ring.played)) {
            const diff = v - rotationOf(ring);
            const old = ring.played;
            ring.played = old.map((_, i) => Boolean(old[(((i - diff + 64 * n) % n) + n) % n]));
            detachRing(ring, false);
          } else {
            detachRing(ring, true);
          }
          ring.rotation = v;
        },
      },
      ed,
    ),
  );
}
