import { degree as d, euclid as e, pattern as p } from './preset-rows.js';

// Degrees are written for a seven-note scale: 0 is I, 7 is I an octave up.
export const MELODIC_PRESET_GROUPS = [
  {
    group: 'Arps',
    presets: [
      {
        name: 'Arpeggio',
        description: 'I, III, V and the octave, one after another',
        rows: [d(0, e(8, 64)), d(2, e(8, 64, 2)), d(4, e(8, 64, 4)), d(7, e(8, 64, 6))],
      },
      {
        name: 'Up and down',
        description: 'I III V VIII V III, sixteenths',
        rows: [
          d(0, p('x.....x.....x...')),
          d(2, p('.x...x.x...x.x..')),
          d(4, p('..x.x...x.x...x.')),
          d(7, p('...x.....x.....x'), { velocity: 0.85 }),
        ],
      },
      {
        name: 'Broken chord',
        description: 'the chord tones in rings of 3, 5 and 7: an arp that keeps turning',
        rows: [d(0, e(1, 3)), d(2, e(1, 5, 2)), d(4, e(1, 7, 4)), d(7, e(2, 9, 5), { velocity: 0.8 })],
      },
      {
        name: 'Octave pump',
        description: 'the root and its octave in sixteenths',
        rows: [d(0, p('x.x.x.x.x.x.x.x.')), d(7, p('.x.x.x.x.x.x.x.x'), { velocity: 0.75 })],
      },
    ],
  },
  {
    group: 'Chords',
    presets: [
      {
        name: 'Chord stabs',
        description: 'the chord on I, three hits in 8',
        rows: [d(0, e(24, 64)), d(2, e(24, 64)), d(4, e(24, 64))],
      },
      {
        name: 'Offbeat',
        description: 'the chord between the beats',
        rows: [d(0, e(16, 64, 2)), d(2, e(16, 64, 2)), d(4, e(16, 64, 2))],
      },
      {
        name: 'Long chords',
        description: 'the chord once a bar, held',
        rows: [
          d(0, e(1, 16), { velocity: 0.9, length: 16 }),
          d(2, e(1, 16), { velocity: 0.8, length: 16 }),
          d(4, e(1, 16), { velocity: 0.8, length: 16 }),
        ],
      },
      {
        name: 'Skank',
        description: 'reggae: the chord on 2 and 4, short',
        rows: [d(0, p('....x.......x...')), d(2, p('....x.......x...')), d(4, p('....x.......x...'))],
      },
      {
        name: 'Charleston',
        description: 'the chord on 1 and the and of 2, half notes long',
        rows: [
          d(0, p('x.....x.........'), { length: 4 }),
          d(2, p('x.....x.........'), { velocity: 0.85, length: 4 }),
          d(4, p('x.....x.........'), { velocity: 0.85, length: 4 }),
        ],
      },
    ],
  },
  {
    group: 'Bass lines',
    presets: [
      {
        name: 'Root eighths',
        description: 'the root in eighths, an octave now and then',
        rows: [d(0, e(8, 16), { octave: 0.15 })],
      },
      {
        name: 'Offbeat bass',
        description: 'between the kicks: house and trance',
        rows: [d(0, p('..x...x...x...x.'), { length: 2 })],
      },
      {
        name: 'Rolling bass',
        description: 'three sixteenths after every kick',
        rows: [d(0, p('.xxx.xxx.xxx.xxx'), { velocity: 0.9 })],
      },
      {
        name: 'Octave bass',
        description: 'root on the beat, the octave on the offbeat',
        rows: [d(0, p('x...x...x...x...')), d(7, p('..x...x...x...x.'), { velocity: 0.8 })],
      },
      {
        name: 'Tresillo bass',
        description: '3 in 8 on the root, the fifth now and then',
        rows: [d(0, e(3, 8), { length: 2 }), d(4, p('..............x.'), { velocity: 0.8 })],
      },
      {
        name: 'Walking',
        description: 'I III V VI, one on each beat',
        rows: [
          d(0, p('x...............')),
          d(2, p('....x...........')),
          d(4, p('........x.......')),
          d(5, p('............x...')),
        ],
      },
    ],
  },
  {
    group: 'Industrial & Schranz',
    presets: [
      {
        name: 'Schranz rumble',
        description: 'the root on the sixteenths after each kick, the middle one strongest',
        rows: [d(0, p('.x.x.x.x.x.x.x.x'), { velocity: 0.8 }), d(0, p('..x...x...x...x.'))],
      },
      {
        name: 'Stab answer',
        description: 'the root off the beat, the fifth stabbing back',
        rows: [d(0, p('x..x..x...x..x..')), d(4, p('......x.......x.'), { velocity: 0.8 })],
      },
      {
        name: 'Rubbing stab',
        description: 'I and II together, a dissonant cluster three times a bar',
        rows: [d(0, p('x.....x...x.....')), d(1, p('x.....x...x.....'), { velocity: 0.8 })],
      },
      {
        name: 'EBM sequence',
        description: 'the root in sixteenths, the octave on the last of each beat',
        rows: [d(0, p('xxx.xxx.xxx.xxx.'), { velocity: 0.85 }), d(7, p('...x...x...x...x'), { velocity: 0.9 })],
      },
      {
        name: 'Drone pulse',
        description: 'the root held all bar, the fifth half a bar on beat 3',
        rows: [
          d(0, e(1, 16), { velocity: 0.9, length: 16 }),
          d(4, p('........x.......'), { velocity: 0.7, length: 8 }),
        ],
      },
    ],
  },
  {
    group: 'Leads & Riffs',
    presets: [
      {
        name: 'Euclid riff',
        description: '5, 3 and 2 hits in 16 on I, V and III: a riff that sits',
        rows: [d(0, e(5, 16)), d(4, e(3, 16, 2)), d(2, e(2, 16, 9), { velocity: 0.85 })],
      },
      {
        name: 'Call and response',
        description: 'up in bar 1, the answer down in bar 2',
        rows: [
          d(0, p('x.......................x.......')),
          d(2, p('....x...............x...........')),
          d(4, p('........x.......x...............')),
          d(1, p('............................x...'), { velocity: 0.85 }),
        ],
      },
      {
        name: 'Hook',
        description: 'a short pentatonic hook: I, II, III, V and the octave',
        rows: [
          d(0, p('x.......x.......')),
          d(1, p('..x.............'), { velocity: 0.85 }),
          d(2, p('...x......x.....'), { velocity: 0.9 }),
          d(4, p('......x.....x...')),
          d(7, p('..............x.'), { velocity: 0.8 }),
        ],
      },
    ],
  },
];
