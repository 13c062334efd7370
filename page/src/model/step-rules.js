// What a ring plays, asked of the plug-in's own generator (the WebAssembly module): whether it
// has a hit at a step of the pattern, how loud that hit is, where it is in its length sequence,
// which of its steps plays at its rate, and how long the whole pattern runs before it repeats.
// The page writes the engine document of the rings it asks about; the editor draws and the clip
// writer writes by the answers, so both show what the plug-in plays.
import { BAR, EUCLID_BANK_BEATS, STEPS_PER_BAR } from './constants.js';
import { lengthsLine, ringLine } from './engine-lines.js';
import { drawingFrom, generatorReading } from './generator-module.js';
import { bankCount } from './length-sequence.js';

const MAX_DOCUMENT_RINGS = 16;

const stepsPerBarOf = (pattern) =>
  Number(pattern && pattern.stepsPerBar) > 0 ? Number(pattern.stepsPerBar) : STEPS_PER_BAR;

function patternStepsOf(pattern, stepsPerBar) {
  const loopLen = Number(pattern && pattern.loopLen);
  return Math.max(1, Math.round((Number.isFinite(loopLen) ? loopLen : BAR) / (BAR / stepsPerBar)));
}

// The engine document of a ring set's rings (its first 16, as the plug-in reads them).
function documentOf(ringSet, rings, stepsPerBar, patternSteps = 16) {
  return [
    'rotanova 1',
    `stepsPerBar ${stepsPerBar}`,
    `patternSteps ${patternSteps}`,
    lengthsLine(ringSet || {}),
    ...rings.slice(0, MAX_DOCUMENT_RINGS).map(ringLine),
    '',
  ].join('\n');
}

const readingOf = (...args) => generatorReading(documentOf(...args));

// Whether `ring` (of `ringSet`, whose shared length sequence it may follow) hits at `step`.
export function ringHitAt(ringSet, ring, step, stepsPerBar = STEPS_PER_BAR) {
  return readingOf(ringSet, [ring], stepsPerBar).ringHitAt(0, step) === 1;
}

// The module's { length, index } of the ring at `index` of the state it read: where in its length
// sequence the ring is at one of its own steps.
const lengthAt = (generator, index, step) => ({
  length: generator.ringLengthAt(index, step),
  index: generator.ringIndexAt(index, step),
});

// The length `ring` plays at a step of the pattern (counted in its own steps) and the step's index
// within that length.
export function ringStepAt(ringSet, ring, step, stepsPerBar = STEPS_PER_BAR) {
  return lengthAt(readingOf(ringSet, [ring], stepsPerBar), 0, step);
}

// The ring's own step that plays at the start of song step `songStep` of a cycle, at its rate.
export function ringStepPlaying(ring, songStep) {
  return readingOf(null, [ring], STEPS_PER_BAR).ringStepPlaying(0, songStep);
}

// Velocity of a hit, 1..127: hits off the beat play softer by the accent. A velocity range draws
// from `random` first, then an accent range (off the beat only).
export function hitVelocity(ring, step, random = Math.random) {
  const generator = readingOf(null, [ring], STEPS_PER_BAR);
  return drawingFrom(random, () => generator.hitVelocity(0, step));
}

// The rules for every ring of a pattern's ring set at once, read once: what the clip writer asks
// of each ring at each of its own steps, and the playhead at each step. A ring not among the
// set's first 16 plays nothing.
export function ringSetRules(pattern, ringSet) {
  const stepsPerBar = stepsPerBarOf(pattern);
  const rings = (ringSet && ringSet.rings) || [];
  // Written once; the module reads it again only when something else was read in between.
  const text = documentOf(ringSet, rings, stepsPerBar, patternStepsOf(pattern, stepsPerBar));
  const read = () => generatorReading(text);
  const at = (ring) => rings.indexOf(ring);
  return {
    hitAt: (ring, step) => at(ring) >= 0 && read().ringHitAt(at(ring), step) === 1,
    velocity: (ring, step, random = Math.random) => drawingFrom(random, () => read().hitVelocity(at(ring), step)),
    // The ring's rate as the generator plays it: `steps` ring steps per `per` song steps.
    rate: (ring) => ({ steps: read().ringRateSteps(at(ring)), per: read().ringRatePer(at(ring)) }),
    // The ring steps the ring plays in each cycle of `cycle` song steps (those that start before its end).
    stepsPerCycle: (ring, cycle) => (at(ring) >= 0 ? read().ringStepsPerCycle(at(ring), cycle) : 0),
    // ringStepAt and ringStepPlaying for the set's rings, all from this one document.
    stepAt: (ring, step) => lengthAt(read(), at(ring), step),
    stepPlaying: (ring, songStep) => read().ringStepPlaying(at(ring), songStep),
  };
}

// Layout of the whole pattern: the steps it runs before it repeats (the plug-in's cycle: whole
// bars, long enough for every sounding ring and its length sequence). With recordOwner (the
// card's owner while lengths are being recorded) the layout is stretched to cover all of that
// owner's banks, so the engine and the drawing play every bank.
export function euclidLayout(pattern, ringSet, recordOwner = null) {
  const stepsPerBar = stepsPerBarOf(pattern);
  const stepTicks = BAR / stepsPerBar;
  const stepsPerBeat = stepsPerBar / 4;
  const patternSteps = patternStepsOf(pattern, stepsPerBar);
  const rings = (ringSet && ringSet.rings) || [];
  let steps = readingOf(ringSet, rings, stepsPerBar, patternSteps).cycleLength();
  let bars = Math.ceil(steps / stepsPerBar);
  if (recordOwner) {
    const span = bankCount(recordOwner) * EUCLID_BANK_BEATS * stepsPerBeat;
    if (span > steps) {
      steps = span;
      bars = steps / stepsPerBar;
    }
  }
  return { stepTicks, stepsPerBar, stepsPerBeat, patternSteps, steps, bars };
}
