// A ring's rate: how many of its steps pass in one song step. The page keeps the document's text
// of it ("3/2", "2"); the texts come from the plug-in's ring field table. An absent rate, or one
// the table does not offer, is 1, and such a ring's document has no rate item.
import { RING_FIELD } from './ring-fields.js';

export const RATE_TEXTS = Object.freeze([...RING_FIELD.rate.values]);

// What a musician calls each rate.
const RATE_NAMES = Object.freeze({
  '1/4': 'quarter time',
  '1/3': 'dotted eighths',
  '1/2': 'half',
  '2/3': 'dotted',
  '3/4': 'slow triplets',
  1: 'with the song',
  '4/3': 'quick dotted',
  '3/2': 'triplets',
  2: 'double',
  3: 'fast triplets',
  4: 'quadruple',
});

export const ringRate = (ring) => (RATE_TEXTS.includes(String(ring.rate)) ? String(ring.rate) : '1');

// "×3/2 · triplets"
export const rateLabel = (text) => `×${text}${RATE_NAMES[text] ? ` · ${RATE_NAMES[text]}` : ''}`;

// The ring list's badge: "×3/2", or "" at the song's rate.
export const ringRateBadge = (ring) => (ringRate(ring) === '1' ? '' : `×${ringRate(ring)}`);

// Sets the rate, leaving the ring without one at 1 or for a text the table does not offer.
export function setRingRate(ring, text) {
  if (RATE_TEXTS.includes(String(text)) && String(text) !== '1') ring.rate = String(text);
  else delete ring.rate;
}

// A stored rate the page cannot use, or 1, leaves the ring without one.
export function repairRingRate(ring) {
  if ('rate' in ring) setRingRate(ring, ring.rate);
}

// The engine document's item for the ring, only when its rate is not 1.
export const ringRateItems = (ring) => (ringRate(ring) === '1' ? [] : [`rate=${ringRate(ring)}`]);
