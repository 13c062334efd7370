// The card's Controls: a fold (its state kept in the window storage) with velocity and accent (each
// one value or a range), chance, humanize, nudge, ratchet, and for melodic rings octave and length.
import { RING_FIELD, detachRing } from '../model/index.js';
import { h, percentSlider, rangeSlider, stepper } from './controls.js';
import { icon } from '../icons/index.js';
import { intIn, realIn } from './ring-fields.js';
import { buildRingOutput } from './ring-output-section.js';
import { buildRingRate } from './ring-rate-choice.js';

export function buildControls(ed, ring) {
  const melodic = ed.kind === 'melodic';
  const open = ed.controlsOpen;
  const toggleBtn = h(
    'button',
    {
      type: 'button',
      class: `controls-toggle${open ? ' on' : ''}`,
      title: open
        ? 'fold the controls away: the ring gets the room'
        : "this ring's controls: velocity, accent, chance, ratchet, humanize, nudge",
      onclick: () => {
        ed.setControlsOpen(!ed.controlsOpen);
        ed.render();
      },
    },
    h('span', { class: 'controls-title' }, icon('gear'), 'Controls'),
    h('small', {
      text: `Velocity · Accent · Chance · Ratchet · Humanize · Nudge${melodic ? ' · Length · Octave' : ''}`,
    }),
    h('span', { class: 'controls-arrow', text: open ? '▾' : '▸' }),
  );
  const section = h('div', { class: 'controls-section' }, toggleBtn);
  if (!open) return section;
  const setField = (field) => (v) => {
    detachRing(ring, false);
    ring[field] = v;
  };
  // One value or a range, each thumb over its field's range (the ring field table's).
  const range = (label, field, tip) => {
    const { minimum: low, maximum: high } = RING_FIELD[field];
    const upper = RING_FIELD[`${field}To`];
    return rangeSlider(
      {
        label,
        tip,
        low,
        high,
        value: realIn(ring[field], low, high, low),
        to:
          typeof ring[`${field}To`] === 'number'
            ? realIn(ring[`${field}To`], upper.minimum, upper.maximum, upper.minimum)
            : undefined,
        applyValue: setField(field),
        applyTo: setField(`${field}To`),
        setRange: (on) => {
          detachRing(ring, false);
          if (on) {
            const v = realIn(ring[field], low, high, low);
            ring[`${field}To`] = realIn(v, upper.minimum, upper.maximum, upper.minimum);
            ring[field] = Math.max(low, v - 0.3 * (high - low));
          } else {
            delete ring[`${field}To`];
          }
        },
      },
      ed,
    );
  };
  // A slider over the field's whole range (the ring field table's).
  const pct = (label, field, tip) => {
    const { minimum: low, maximum: high } = RING_FIELD[field];
    return percentSlider(
      { label, value: realIn(ring[field], low, high, 0), low, high, tip, apply: setField(field) },
      ed,
    );
  };
  const body = h(
    'div',
    { class: 'controls-body' },
    buildRingOutput(ed, ring),
    buildRingRate(ed, ring),
    range('Velocity', 'velocity', 'how hard the hits play'),
    range('Accent', 'accent', 'how much softer the hits off the beat play'),
    pct('Chance', 'chance', 'how likely each hit plays'),
    pct('Humanize', 'humanize', 'each hit a little early or late, at random'),
    pct('Nudge', 'nudge', 'the whole ring early (−) or late (+), up to half a step'),
    melodic ? pct('Octave', 'octave', 'how likely a hit plays an octave up') : null,
    h(
      'div',
      { class: 'steppers' },
      stepper(
        {
          label: 'Ratchet',
          value: intIn(ring.ratchet, RING_FIELD.ratchet.minimum, RING_FIELD.ratchet.maximum, 1),
          min: RING_FIELD.ratchet.minimum,
          max: RING_FIELD.ratchet.maximum,
          tip: 'each hit played that often in its step: rolls',
          apply: setField('ratchet'),
        },
        ed,
      ),
      melodic
        ? stepper(
            {
              label: 'Length',
              value: intIn(ring.length, RING_FIELD.length.minimum, RING_FIELD.length.maximum, 1),
              min: RING_FIELD.length.minimum,
              max: RING_FIELD.length.maximum,
              tip: 'how many steps each note sounds',
              apply: setField('length'),
            },
            ed,
          )
        : null,
    ),
  );
  section.append(body);
  return section;
}
