// Where a ring plays: on the song's channel or its own (`channel`: 0 or absent for the song's,
// 1-16), notes or a controller in place of them (`cc`: -1 or absent for notes, 0-119), and for
// a controller ring the value sent when each hit ends (`ccRest`: -1 or absent for none, 0-127).
// Absent keys are the defaults, so songs saved before rings had them keep their documents.

import { RING_FIELD } from './ring-fields.js';
import { ringRateItems } from './ring-rate.js';

export const CONTROLLER_NAMES = Object.freeze({
  1: 'Modulation',
  7: 'Volume',
  10: 'Pan',
  11: 'Expression',
  71: 'Resonance',
  74: 'Cutoff',
});

// [key, lowest, highest, default], from the ring field table.
const OUTPUT_KEYS = ['channel', 'cc', 'ccRest'].map((key) => {
  const { minimum, maximum, default: fallback } = RING_FIELD[key];
  return [key, minimum, maximum, fallback];
});
const [CHANNEL, CONTROLLER, REST] = OUTPUT_KEYS.map(([, low, high, fallback]) => [low, high, fallback]);

const valueIn = (value, low, high, fallback) =>
  Number.isInteger(value) && value >= low && value <= high ? value : fallback;

export const ringChannel = (ring) => valueIn(ring.channel, ...CHANNEL);
export const ringController = (ring) => valueIn(ring.cc, ...CONTROLLER);
export const ringRest = (ring) => (ringController(ring) < 0 ? -1 : valueIn(ring.ccRest, ...REST));

// A stored value the page cannot use, or a default, leaves the ring without the key.
export function repairRingOutput(ring) {
  for (const [key, low, high, fallback] of OUTPUT_KEYS) {
    if (!(key in ring)) continue;
    if (valueIn(ring[key], low, high, fallback) === fallback) delete ring[key];
  }
}

// Sets one of the three keys, leaving the ring without it when the value is the default.
export function setRingOutput(ring, key, value) {
  const entry = OUTPUT_KEYS.find(([name]) => name === key);
  if (!entry) return;
  const [, low, high, fallback] = entry;
  const v = valueIn(value, low, high, fallback);
  if (v === fallback) delete ring[key];
  else ring[key] = v;
}

// "74 Cutoff" for a controller with a common name, else its number.
export function controllerLabel(cc) {
  return CONTROLLER_NAMES[cc] ? `${cc} ${CONTROLLER_NAMES[cc]}` : String(cc);
}

// The small badge of the ring list: "Ch 10", "CC 74", "Ch 2 · CC 7"; "" for a ring that plays
// notes on the song's channel.
export function ringOutputBadge(ring) {
  const parts = [];
  if (ringChannel(ring) > 0) parts.push(`Ch ${ringChannel(ring)}`);
  if (ringController(ring) >= 0) parts.push(`CC ${ringController(ring)}`);
  return parts.join(' · ');
}

// The engine document's items that end the ring's line, only those that differ from the
// defaults: where it plays, then its rate (ring-rate.js), in the ring field table's order.
export function ringOutputItems(ring) {
  const items = [];
  if (ringChannel(ring) > 0) items.push(`channel=${ringChannel(ring)}`);
  if (ringController(ring) >= 0) items.push(`cc=${ringController(ring)}`);
  if (ringRest(ring) >= 0) items.push(`ccRest=${ringRest(ring)}`);
  return [...items, ...ringRateItems(ring)];
}
