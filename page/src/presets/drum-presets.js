import { drum, euclid as e, pattern as p, threeAndOne } from './preset-rows.js';

// Sound kinds: a drum row asks for sounds by kind; a kind matches a ring when the
// kit label of the ring's note matches `match` (ignoring case) and not `except`.
export const SOUND_KINDS = {
  kick: { match: /kick|bass ?drum|\bbd\b/i },
  snare: { match: /snare|\bsd\b/i },
  clap: { match: /clap/i },
  openhat: { match: /open|\boh\b/i },
  hat: { match: /closed|hat|\bhh\b|\bch\b/i, except: /open/i },
  rim: { match: /rim|stick|clave/i },
  perc: { match: /perc|shaker|cowbell|conga|bongo|tamb|cabasa|tom/i },
};

const TWO_AND_FOUR = '....x.......x...';
const OFFBEAT = '..x...x...x...x.';

export const DRUM_PRESET_GROUPS = [
  {
    group: 'House & Techno',
    presets: [
      {
        name: 'Four on the Floor',
        description: 'kick on every beat, clap on 2 and 4, open hat between, a clap roll at the end',
        rows: [
          drum('kick', e(16, 64)),
          drum('clap/snare', e(8, 64, 4), { bars: [0, 0, 0, 4] }),
          drum('openhat/hat', e(16, 64, 2)),
          drum('hat', e(32, 64), { velocity: 0.6 }),
        ],
      },
      {
        name: 'Techno',
        description: 'straight kick, offbeat open hat, busy hats, a rim that shifts in bars 3 and 4',
        rows: [
          drum('kick', e(16, 64)),
          drum('clap/snare', e(8, 64, 4)),
          drum('openhat/hat', e(16, 64, 2)),
          drum('hat', e(64, 64), { velocity: 0.55 }),
          drum('rim/perc', e(20, 64, 3), { velocity: 0.8, bars: [0, 0, 12, 12] }),
        ],
      },
      {
        name: 'Deep house',
        description: 'kick on the beat, clap on 2 and 4, a shaker that skips, open hat between',
        rows: [
          drum('kick', e(4, 16)),
          drum('clap/snare', p(TWO_AND_FOUR)),
          drum('perc/hat', e(11, 16), { velocity: 0.5, humanize: 0.1 }),
          drum('openhat', p(OFFBEAT), { velocity: 0.7 }),
        ],
      },
      {
        name: 'Minimal',
        description: 'kick, a rim of 5 in 16 and hats of 7 in 16: sparse and turning',
        rows: [
          drum('kick', e(4, 16)),
          drum('rim/perc', e(5, 16, 3), { velocity: 0.8 }),
          drum('hat', e(7, 16, 1), { velocity: 0.55 }),
          drum('clap/snare', p('............x...'), { velocity: 0.8 }),
        ],
      },
      {
        name: 'Hard techno',
        description: 'a rumbling kick, offbeat hats, a clap on every second beat, all sixteenths on the closed hat',
        rows: [
          drum('kick', e(4, 16), { accent: 0.4 }),
          drum('openhat', p(OFFBEAT)),
          drum('hat', e(16, 16), { velocity: 0.5, accent: 0.5 }),
          drum('clap/snare', e(2, 16, 4)),
        ],
      },
    ],
  },
  {
    group: 'Industrial & Schranz',
    presets: [
      {
        name: 'Schranz',
        description:
          'a pounding kick on every beat, offbeat open hat, rolling sixteenths on the perc that roll faster in bar 4, a clap every second beat',
        rows: [
          drum('kick', e(4, 16), { accent: 0.5 }),
          drum('openhat/hat', p(OFFBEAT)),
          drum('perc/rim', e(16, 16), { velocity: 0.6, bars: [0, 0, 0, 8], accent: 0.6 }),
          drum('clap/snare', e(2, 16, 4)),
        ],
      },
      {
        name: 'Schranz tom stabs',
        description: 'straight kick, hats in every gap, toms and rim stabbing against the beat',
        rows: [
          drum('kick', e(4, 16)),
          drum('hat', p('xx.xxx.xxx.xxx.x'), { velocity: 0.5 }),
          drum('openhat', p(OFFBEAT), { velocity: 0.8 }),
          drum('perc', p('x..x..x...x..x..'), { velocity: 0.9 }),
          drum('rim/clap', p('..x..x....x..x.x'), { velocity: 0.8 }),
        ],
      },
      {
        name: 'Industrial clang',
        description: 'straight kick, a noisy snare on 2 and 4, metal of 5 in 16 and hats of 7 in 16 that keep turning',
        rows: [
          drum('kick', e(4, 16)),
          drum('snare/clap', p(TWO_AND_FOUR)),
          drum('perc/rim', e(5, 16, 3), { velocity: 0.85 }),
          drum('hat', e(7, 16, 1), { velocity: 0.6 }),
        ],
      },
      {
        name: 'EBM march',
        description: 'a machine beat: kick on every beat, snare on 2 and 4, eighth hats, a rim between',
        rows: [
          drum('kick', e(4, 16)),
          drum('snare/clap', p(TWO_AND_FOUR)),
          drum('hat', e(8, 16), { velocity: 0.6 }),
          drum('rim/perc', p('...x..x....x..x.'), { velocity: 0.7 }),
        ],
      },
      {
        name: 'Machine shop',
        description: 'straight kick under metal rings of 3 in 7 and 5 in 12: they meet again only now and then',
        rows: [
          drum('kick', e(4, 16)),
          drum('perc/rim', e(3, 7), { velocity: 0.8 }),
          drum('rim/perc', e(5, 12, 2), { velocity: 0.7 }),
          drum('hat', e(12, 16), { velocity: 0.5 }),
          drum('clap/snare', e(1, 16, 12), { velocity: 0.9, bars: [0, 0, 0, 4] }),
        ],
      },
    ],
  },
  {
    group: 'Breaks & Hip-hop',
    presets: [
      {
        name: 'Breakbeat',
        description: 'the Amen break, its fourth bar varied',
        rows: [
          drum('kick', threeAndOne('x.x.......xx....', 'x.x.......x.x...')),
          drum('snare', threeAndOne('....x..x.x..x..x', '....x..x.x....x.')),
          drum('hat', threeAndOne('x.x.x.x.x.x.x.x.', 'x.x.x.x.x.x.xxxx')),
        ],
      },
      {
        name: 'Boom bap',
        description: 'a lazy kick, snare on 2 and 4, eighth hats (try Swing)',
        rows: [
          drum('kick', p('x.........x..x..')),
          drum('snare/clap', p(TWO_AND_FOUR)),
          drum('hat', e(8, 16), { velocity: 0.65, humanize: 0.08 }),
        ],
      },
      {
        name: 'UK garage',
        description: 'two-step kick, snare on 2 and 4, hats with gaps',
        rows: [
          drum('kick', p('x.....x...x.....')),
          drum('snare/clap', p(TWO_AND_FOUR)),
          drum('hat', p('..x.x.x...x.x.xx'), { velocity: 0.6 }),
          drum('rim/perc', e(3, 16, 3), { velocity: 0.6 }),
        ],
      },
      {
        name: 'Drum & bass',
        description: 'the two-step break, quick hats',
        rows: [
          drum('kick', p('x.........x.....')),
          drum('snare', p(TWO_AND_FOUR)),
          drum('hat', e(8, 16), { velocity: 0.6 }),
          drum('perc/rim', p('......x......x..'), { velocity: 0.5 }),
        ],
      },
      {
        name: 'Lo-fi',
        description: 'a soft late kick, rim instead of snare, hats that humanize',
        rows: [
          drum('kick', p('x......x..x.....')),
          drum('rim/snare', p(TWO_AND_FOUR)),
          drum('hat', e(8, 16), { velocity: 0.5, humanize: 0.15, chance: 0.85 }),
        ],
      },
    ],
  },
  {
    group: 'Trap & Drill',
    presets: [
      {
        name: 'Trap hats',
        description: 'half-time snare, eighth hats that roll in bars 2 and 4',
        rows: [
          drum('kick', threeAndOne('x......x..x.....', 'x......x..x...x.')),
          drum('snare/clap', e(4, 64, 8)),
          drum('hat', e(32, 64), { velocity: 0.7, bars: [0, 2, 0, 2] }),
          drum('openhat', e(4, 64, 14), { velocity: 0.7 }),
        ],
      },
      {
        name: 'Trap triplets',
        description: 'half-time snare, hats in rolls of 3',
        rows: [
          drum('kick', p('x.....x...x.....')),
          drum('snare/clap', p('........x.......')),
          drum('hat', e(16, 16), { velocity: 0.65, ratchet: 1, chance: 0.9 }),
          drum('perc/rim', e(3, 16, 2), { velocity: 0.6, ratchet: 3 }),
        ],
      },
      {
        name: 'Drill',
        description: 'sliding kicks, the snare late on 3, sharp hats',
        rows: [
          drum('kick', p('x.....x...x..x..')),
          drum('snare/clap', p('......x.....x...')),
          drum('hat', p('x..x..x.x..x..x.'), { velocity: 0.65 }),
          drum('openhat', p('...........x....'), { velocity: 0.6 }),
        ],
      },
    ],
  },
  {
    group: 'Latin & Afro',
    presets: [
      {
        name: 'Tresillo · Clave',
        description: 'kick 3 in 8, rim 5 in 16: the Euclidean classics',
        rows: [
          drum('kick', e(24, 64)),
          drum('rim/perc/clap', e(20, 64), { bars: [0, 0, 0, 12] }),
          drum('hat', e(16, 64, 2), { velocity: 0.7 }),
        ],
      },
      {
        name: 'Son clave',
        description: 'the 3-2 son clave on the rim, kick on 1 and 3',
        rows: [
          drum('rim/perc/clap', p('x..x..x...x.x...')),
          drum('kick', p('x.......x.......')),
          drum('hat', e(8, 16), { velocity: 0.55 }),
        ],
      },
      {
        name: 'Bossa nova',
        description: 'the bossa clave, a soft kick, a rim on the offbeats',
        rows: [
          drum('rim/perc', p('x..x..x...x..x..')),
          drum('kick', p('x..xx..xx..xx..x'), { velocity: 0.7 }),
          drum('hat', e(8, 16), { velocity: 0.45 }),
        ],
      },
      {
        name: 'Dembow',
        description: 'reggaeton: kick on the beat, the snare of 3 + 3 + 2',
        rows: [
          drum('kick', e(4, 16)),
          drum('snare/clap', p('...x..x....x..x.')),
          drum('hat', e(8, 16), { velocity: 0.5 }),
        ],
      },
      {
        name: 'Afrobeats',
        description: 'a rolling kick, a rim on the clave, shaker sixteenths',
        rows: [
          drum('kick', p('x..x..x...x..x..')),
          drum('rim/clap', p('...x......x.x...')),
          drum('perc/hat', e(16, 16), { velocity: 0.45, accent: 0.5 }),
          drum('snare', p('....x.......x...'), { velocity: 0.8 }),
        ],
      },
    ],
  },
  {
    group: 'Euclidean',
    presets: [
      {
        name: 'Polyrhythm 3:4',
        description: 'dotted eighths against the beat: a ring of 3 steps over 4/4',
        rows: [
          drum('kick', e(16, 64)),
          drum('snare/clap', e(8, 64, 4)),
          drum('perc/rim/openhat', e(1, 3)),
          drum('hat', e(32, 64), { velocity: 0.6 }),
        ],
      },
      {
        name: 'Bembé',
        description: '7 in 12 over the beat: the West African bell',
        rows: [drum('rim/perc', e(7, 12)), drum('kick', e(4, 16)), drum('hat', e(12, 16), { velocity: 0.5 })],
      },
      {
        name: 'Odd cycles',
        description: 'rings of 5, 7 and 9 steps: they meet again only now and then',
        rows: [
          drum('kick', e(2, 5)),
          drum('snare/clap', e(2, 7, 3)),
          drum('hat', e(5, 9), { velocity: 0.6 }),
          drum('rim/perc', e(3, 11, 1), { velocity: 0.7 }),
        ],
      },
      {
        name: 'Classics',
        description: '3 in 8, 5 in 8 and 7 in 16: the best-known Euclidean rhythms',
        rows: [
          drum('kick', e(3, 8)),
          drum('rim/snare', e(5, 8, 2), { velocity: 0.8 }),
          drum('hat', e(7, 16), { velocity: 0.6 }),
        ],
      },
    ],
  },
  {
    group: 'Fills & Builds',
    presets: [
      {
        name: 'Build-up',
        description: 'the snare twice a bar, then quarters, eighths, sixteenths',
        rows: [
          drum('kick', e(16, 64)),
          drum('snare/clap', e(8, 64, 4), { bars: [0, 8, 4, 2] }),
          drum('hat', e(32, 64), { velocity: 0.6 }),
        ],
      },
      {
        name: 'Snare fill',
        description: 'a plain groove, a snare fill in bar 4',
        rows: [
          drum('kick', e(16, 64)),
          drum('snare', threeAndOne(TWO_AND_FOUR, '....x...x.xxxxxx')),
          drum('hat', e(32, 64), { velocity: 0.6 }),
        ],
      },
      {
        name: 'Breakdown',
        description: 'only the kick and an open hat, the hats come back in bar 4',
        rows: [
          drum('kick', e(16, 64)),
          drum('openhat', e(16, 64, 2), { velocity: 0.6 }),
          drum('hat', threeAndOne('................', 'x.x.x.x.xxxxxxxx'), { velocity: 0.6 }),
        ],
      },
    ],
  },
  {
    group: 'Rates',
    presets: [
      {
        name: 'Triplet hats',
        description: 'hats in sixteenth triplets (rate 3/2), 24 a bar, over a straight kick and snare',
        rows: [
          drum('kick', p('x.......x.x.....')),
          drum('clap/snare', p(TWO_AND_FOUR)),
          drum('hat', e(12, 12), { velocity: 0.55, rate: '3/2' }),
          drum('openhat', p('..............x.'), { velocity: 0.6 }),
        ],
      },
      {
        name: 'Half time',
        description: 'kick and snare at half speed (rate 1/2): the snare on beat 3, over straight eighth hats',
        rows: [
          drum('kick', p('x.........x.....'), { rate: '1/2' }),
          drum('snare/clap', p(TWO_AND_FOUR), { rate: '1/2' }),
          drum('hat', e(8, 16), { velocity: 0.6 }),
        ],
      },
    ],
  },
];
