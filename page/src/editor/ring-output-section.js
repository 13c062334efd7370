// Where the selected ring plays: "Channel" (the song's, or one of its own), "Sends" (notes, or a
// controller by number and common name) and, for a controller ring, "Rest" (the value sent when
// each hit ends). Also the small badge the ring list shows for such rings.
import { RING_FIELD, detachRing } from '../model/index.js';
import {
  controllerLabel,
  ringChannel,
  ringController,
  ringOutputBadge,
  ringRest,
  setRingOutput,
} from '../model/ring-output.js';
import { h } from './controls.js';

// The card is built again at every render: each list of options is made once and cloned.
const optionLists = new Map();
function optionsOf(key, options) {
  let list = optionLists.get(key);
  if (!list) {
    list = document.createDocumentFragment();
    for (const [v, text] of options()) list.append(h('option', { value: String(v), text }));
    optionLists.set(key, list);
  }
  return list.cloneNode(true);
}

function choice(ed, ring, { label, key, value, options, tip }) {
  const select = h(
    'select',
    {
      class: `ring-output-${key}`,
      title: tip,
      onchange: () => {
        detachRing(ring, false);
        setRingOutput(ring, key, Number(select.value));
        ed.commit();
        ed.render();
      },
    },
    optionsOf(key, options),
  );
  select.value = String(value);
  return h('label', { class: 'ring-output-choice' }, h('span', { class: 'ctl-label', text: label }), select);
}

const numbered = (from, to, text = String) =>
  Array.from({ length: to - from + 1 }, (_, i) => [from + i, text(from + i)]);
// A field's range as the ring field table gives it: its minimum (the default: the song's
// channel, notes, no rest) by name, then every number.
const fieldOptions = (key, none, text) => {
  const { minimum, maximum } = RING_FIELD[key];
  return [[minimum, none], ...numbered(minimum + 1, maximum, text)];
};

export function buildRingOutput(ed, ring) {
  const cc = ringController(ring);
  return h(
    'div',
    { class: 'ring-output' },
    choice(ed, ring, {
      label: 'Channel',
      key: 'channel',
      value: ringChannel(ring),
      options: () => fieldOptions('channel', 'Song'),
      tip: "the MIDI channel this ring plays on: the song's, or one of its own",
    }),
    choice(ed, ring, {
      label: 'Sends',
      key: 'cc',
      value: cc,
      options: () => fieldOptions('cc', 'Notes', controllerLabel),
      tip: "notes, or a controller whose value each hit sets (by the hit's velocity)",
    }),
    cc >= 0
      ? choice(ed, ring, {
          label: 'Rest',
          key: 'ccRest',
          value: ringRest(ring),
          options: () => fieldOptions('ccRest', 'None'),
          tip: 'the value the controller goes back to when each hit ends',
        })
      : null,
  );
}

// Null for a ring that plays notes on the song's channel.
export function ringOutputBadgeElement(ring) {
  const text = ringOutputBadge(ring);
  return text ? h('small', { class: `ring-badge${ringController(ring) >= 0 ? ' cc' : ''}`, text }) : null;
}
