// Length-sequence presets: `entries` maps a beat (from 0, banks of 16 beats) to the
// ring length that starts there.
export const LENGTH_PRESETS = [
  {
    name: 'Fill at the end',
    description: 'eighths on beat 15, sixteenths on beat 16',
    banks: 1,
    entries: { 14: 8, 15: 4 },
  },
  {
    name: 'Roll into the next bar',
    description: 'bar 4 faster and faster: eighths, sixteenths, then the roll',
    banks: 1,
    entries: { 12: 8, 14: 4, 15: 2 },
  },
  { name: 'Double time in bar 4', description: 'bar 4 twice as busy', banks: 1, entries: { 12: 8 } },
  { name: 'Half time in bar 4', description: 'bar 4 half as busy', banks: 1, entries: { 12: 32 } },
  { name: 'Dotted bar 4', description: 'bar 4 in dotted eighths against the beat', banks: 1, entries: { 12: 12 } },
  {
    name: 'Speed up',
    description: 'bars 1 and 2 half as busy, bar 3 normal, bar 4 rolling',
    banks: 1,
    entries: { 0: 32, 8: 16, 12: 8, 14: 4 },
  },
  { name: 'Every other bar', description: 'bars 2 and 4 twice as busy', banks: 1, entries: { 4: 8, 8: 16, 12: 8 } },
  {
    name: 'Dotted all through',
    description: 'every bar in dotted eighths: a lazy polyrhythm',
    banks: 1,
    entries: { 0: 12 },
  },
  {
    name: 'Fill every 8 bars',
    description: 'seven bars plain, a roll at the end of bar 8',
    banks: 2,
    entries: { 28: 8, 30: 4, 31: 2 },
  },
  {
    name: 'Breakdown in bars 5 to 8',
    description: 'four bars plain, four half as busy, the last beat rolling',
    banks: 2,
    entries: { 16: 32, 31: 4 },
  },
];

// The preset's sequence: its entries at their beats, 0 elsewhere.
export function lengthPresetSequence(preset) {
  const beats = Object.keys(preset.entries).map(Number);
  const seq = new Array(Math.max(...beats) + 1).fill(0);
  for (const beat of beats) seq[beat] = preset.entries[beat];
  return seq;
}
