// The engine's rules for what a ring plays: whether it has a hit at a step of the pattern, how
// loud that hit is, and how long the whole pattern runs before it repeats. The editor draws and
// the clip writer writes by these, so both show what the plug-in plays.
import { clamp } from '../../common/numbers.js';
import { BAR, EUCLID_BANK_BEATS, MAX_BANKS, STEPS_PER_BAR } from './constants.js';
import { euclideanHits } from './euclid.js';
import { bankCount, lengthCycle, ringStepAt, ringSteps } from './length-sequence.js';

export function ringHitAt(ringSet, ring, step, stepsPerBar = STEPS_PER_BAR) {
  const { length, index } = ringStepAt(ringSet, ring, step, stepsPerBar);
  const steps = ringSteps(ring);
  if (length === steps) {
    if (Array.isArray(ring.played)) return Boolean(ring.played[index]);
    return euclideanHits(steps, ring.hits | 0, ring.rotation | 0)[index];
  }
  // A ring longer than a bar plays a sequence length with as many hits as it has per bar.
  const hits = ring.hits | 0;
  const h = steps > stepsPerBar ? Math.round((hits * stepsPerBar) / steps) : hits;
  return euclideanHits(length, Math.min(h, length), ring.rotation | 0)[index];
}

const finite = (value, fallback) => (Number.isFinite(Number(value)) && value !== null ? Number(value) : fallback);

function randomBetween(a, b, random) {
  if (b === undefined || b === null || !Number.isFinite(Number(b))) return a;
  return Math.min(a, Number(b)) + random() * Math.abs(Number(b) - a);
}

// Velocity of a hit, 1..127: hits off the beat play softer by the accent. A velocity range draws
// first, then an accent range (off the beat only).
export function hitVelocity(ring, step, random = Math.random) {
  const velocity = randomBetween(finite(ring.velocity, 1), ring.velocityTo, random);
  const factor = step % 4 === 0 ? 1 : 1 - randomBetween(finite(ring.accent, 0.2), ring.accentTo, random);
  return clamp(Math.round(127 * velocity * factor), 1, 127);
}

// Layout of the whole pattern: the steps it runs before it repeats (whole bars, long enough for
// every sounding ring and its length sequence). With recordOwner (the card's owner while lengths
// are being recorded) the layout is stretched to cover all of that owner's banks, so the engine
// and the drawing play every bank.
export function euclidLayout(pattern, ringSet, recordOwner = null) {
  const stepsPerBar = Number(pattern && pattern.stepsPerBar) > 0 ? Number(pattern.stepsPerBar) : STEPS_PER_BAR;
  const stepTicks = BAR / stepsPerBar;
  const stepsPerBeat = stepsPerBar / 4;
  const loopLen = Number(pattern && pattern.loopLen);
  const patternSteps = Math.max(1, Math.round((Number.isFinite(loopLen) ? loopLen : BAR) / stepTicks));
  let x = 0;
  for (const ring of (ringSet && ringSet.rings) || []) {
    if (!(ring.hits > 0)) continue;
    const span = ring.fromPattern ? patternSteps : Math.max(ringSteps(ring), lengthCycle(ringSet, ring) * stepsPerBeat);
    if (span > x) x = span;
  }
  let steps =
    x > 0
      ? Math.min(MAX_BANKS * EUCLID_BANK_BEATS * stepsPerBeat, Math.ceil(x / stepsPerBar) * stepsPerBar)
      : patternSteps;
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
