import { BAR, freshPads, MELODY_BARS, ROOTS, SCALE_TABLE, STEPS_PER_BAR } from './constants.js';
import { euclidOf } from './rings.js';

export const PRESET_KEYS = Object.freeze(['rings:drums', 'rings:melodic', 'melody']);

export function defaultSong() {
  return { kind: 'drums', root: 0, scale: 0, octave: 0, channel: 1, input: 0, melodyBars: 1, pads: freshPads() };
}

function makePattern(name, kind) {
  return { name, kind, loopStart: 0, loopLen: BAR, stepsPerBar: STEPS_PER_BAR, euclid: undefined, events: [] };
}

const KINDS = ['drums', 'melodic'];

// The page's whole model: the song, one pattern (with its ring set) per kind, the view,
// the preset-menu positions and the melody draft tied to the melodic pattern. `songChanges`
// replace members of the default song before the ring sets are made from it.
export function createModel(songChanges = {}) {
  const model = {
    song: { ...defaultSong(), ...songChanges },
    patterns: { drums: makePattern('Drums', 'drums'), melodic: makePattern('Melodic', 'melodic') },
    view: 'rings',
    presetAt: {},
    melodyDraft: null,
  };
  for (const kind of KINDS) euclidOf(model.song, model.patterns[kind]);
  return model;
}

export function patternOf(model, kind) {
  const pattern = kind === 'melodic' ? model.patterns.melodic : model.patterns.drums;
  if (pattern.kind === 'melodic') pattern.loopLen = melodyBarsOf(model.song) * BAR;
  return pattern;
}

export function activePattern(model) {
  return patternOf(model, model.song.kind);
}

// The ring set the editor shows and the plug-in plays.
export function activeRingSet(model) {
  return activePattern(model).euclid;
}

export function melodyBarsOf(song) {
  return MELODY_BARS.includes(song.melodyBars) ? song.melodyBars : 1;
}

export function stepTicksOf(pattern) {
  return BAR / (pattern.stepsPerBar || STEPS_PER_BAR);
}

export function patternSteps(pattern) {
  return Math.round(pattern.loopLen / stepTicksOf(pattern));
}

// The melody draft as stored: everything but its tie to the pattern.
function storedDraft(draft) {
  if (!draft) return null;
  const { pattern, ...rest } = draft;
  return rest;
}

export function uiState(model) {
  const song = model.song;
  return JSON.stringify({
    version: 1,
    song: {
      kind: song.kind,
      root: song.root,
      scale: song.scale,
      octave: song.octave,
      channel: song.channel,
      // Written only when set, so the settings of songs that never set it keep their text.
      ...(song.input ? { input: song.input } : {}),
      melodyBars: song.melodyBars,
      pads: (song.pads || []).map((pad) => ({ note: pad.note, label: pad.label })),
    },
    view: model.view === 'melody' ? 'melody' : 'rings',
    presetAt: model.presetAt || {},
    euclid: {
      drums: model.patterns.drums.euclid ?? null,
      melodic: model.patterns.melodic.euclid ?? null,
    },
    melody: storedDraft(model.melodyDraft),
  });
}

const isObject = (value) => value !== null && typeof value === 'object' && !Array.isArray(value);
const isIntegerIn = (low, high) => (value) => Number.isInteger(value) && value >= low && value <= high;

// A stored song member replaces the current one only when it is a value the page can work with.
const SONG_MEMBERS = {
  kind: (value) => value === 'drums' || value === 'melodic',
  root: isIntegerIn(0, ROOTS.length - 1),
  scale: isIntegerIn(0, SCALE_TABLE.length - 1),
  octave: isIntegerIn(-2, 3),
  channel: isIntegerIn(1, 16),
  input: isIntegerIn(0, 3),
  melodyBars: (value) => MELODY_BARS.includes(value),
};

function validPads(pads) {
  return (
    Array.isArray(pads) &&
    pads.length > 0 &&
    pads.every((pad) => isObject(pad) && isIntegerIn(0, 127)(pad.note) && typeof pad.label === 'string')
  );
}

// Takes over a stored window settings document. Throws on text that is not JSON (the caller
// reports it); returns false, changing nothing, for a document of another version.
export function restore(model, text) {
  const stored = JSON.parse(text);
  if (!isObject(stored) || stored.version !== 1) return false;
  const song = model.song;
  const storedSong = isObject(stored.song) ? stored.song : {};
  for (const [key, valid] of Object.entries(SONG_MEMBERS)) {
    if (key in storedSong && valid(storedSong[key])) song[key] = storedSong[key];
  }
  // Written only when set: settings without it pass notes through.
  if (!('input' in storedSong)) song.input = 0;
  song.pads = validPads(storedSong.pads)
    ? storedSong.pads.map((pad) => ({ note: pad.note, label: pad.label }))
    : freshPads();
  // A kind without a stored ring set gets a fresh one, made for the restored song.
  const ringSets = isObject(stored.euclid) ? stored.euclid : {};
  for (const kind of KINDS) {
    const pattern = model.patterns[kind];
    pattern.euclid = isObject(ringSets[kind]) ? ringSets[kind] : undefined;
    euclidOf(song, pattern);
  }
  model.view = stored.view === 'melody' ? 'melody' : 'rings';
  model.presetAt = isObject(stored.presetAt) ? { ...stored.presetAt } : {};
  model.melodyDraft = isObject(stored.melody) ? { ...stored.melody, pattern: model.patterns.melodic } : null;
  return true;
}
