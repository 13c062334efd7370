// The page's model of the song and its rings.
export * from './constants.js';
export { RING_FIELD_LIST, RING_FIELD, RING_CLAMP, clampRingField, pageKeyOf, PARAMETER_LAYOUT } from './ring-fields.js';
export { euclideanHits, ringPattern } from './euclid.js';
export {
  MAX_SEQ_ENTRY,
  seqEntry,
  hasEntry,
  bankCount,
  ringSteps,
  lengthOwner,
  cardOwner,
  lengthCycle,
} from './length-sequence.js';
export { ringHitAt, hitVelocity, ringStepAt, ringStepPlaying, ringSetRules, euclidLayout } from './step-rules.js';
export { loadGenerator } from './generator-module.js';
export { degreeNote, nearestDegree, tuneRings, scaleIntervals, clampNote } from './degrees.js';
export { noteName, degreeLabel, ringLabel, padLabel } from './labels.js';
export {
  newRing,
  detachRing,
  playingRings,
  heardRings,
  euclidOf,
  defaultDrumGrooves,
  barLengthsToSequence,
  trimSequence,
} from './rings.js';
export {
  createModel,
  defaultSong,
  activePattern,
  activeRingSet,
  patternOf,
  melodyBarsOf,
  stepTicksOf,
  patternSteps,
  uiState,
  restore,
  PRESET_KEYS,
} from './settings.js';
