// Ready melody settings; `range` is relative to degree I of the song's key.
export const MELODY_PRESETS = [
  { name: 'Calm walk', description: 'few notes in small steps, held two steps', pulses: 5, rotation: 0, range: [0, 12], motion: 'walk', noteSteps: 2 },
  { name: 'Arp up', description: 'every second step, up the scale', pulses: 8, rotation: 0, range: [0, 12], motion: 'up', noteSteps: 1 },
  { name: 'Arp down', description: 'every second step, down the scale', pulses: 8, rotation: 0, range: [0, 12], motion: 'down', noteSteps: 1 },
  { name: 'Chord tones', description: '7 notes in 16 on the chord', pulses: 7, rotation: 0, range: [0, 19], motion: 'chord', noteSteps: 1 },
  { name: 'Busy sixteenths', description: '11 in 16, jumping around', pulses: 11, rotation: 0, range: [0, 12], motion: 'random', noteSteps: 1 },
  { name: 'Sparse bells', description: '3 notes a bar, high and long', pulses: 3, rotation: 2, range: [12, 24], motion: 'random', noteSteps: 4 },
  { name: 'Bass walk', description: 'an octave lower, one note a beat', pulses: 4, rotation: 0, range: [-12, 0], motion: 'walk', noteSteps: 3 },
  {
    name: 'Evolving',
    description: '5 in 16 in small steps, a new variation every time round',
    pulses: 5,
    rotation: 1,
    range: [0, 12],
    motion: 'walk',
    noteSteps: 2,
    evolve: true,
  },
];

export const MELODY_MOTIONS = [
  { value: 'random', label: 'random' },
  { value: 'walk', label: 'walk (small steps)' },
  { value: 'up', label: 'up' },
  { value: 'down', label: 'down' },
  { value: 'chord', label: 'chord tones' },
];

export const NOTE_LENGTHS = [
  { value: 1, label: '1 step' },
  { value: 2, label: '2 steps' },
  { value: 3, label: '3 steps' },
  { value: 4, label: '4 steps (1/4)' },
  { value: 6, label: '6 steps' },
  { value: 8, label: '8 steps (1/2)' },
  { value: 16, label: '16 steps (bar)' },
];
