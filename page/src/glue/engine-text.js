// The engine document as the page writes it: the plug-in's grammar with the page's number forms.
import { BAR, STEPS_PER_BAR, EUCLID_BANK_BEATS, activePattern, euclidOf, tuneRings } from "../model/index.js";
import { keyPool } from "../melody/melody-generator.js";
import { ringOutputItems } from "../model/ring-output.js";

export { keyPool };

const MOTIONS = ["random", "walk", "up", "down", "chord"];

// The shortest decimal text that reads back as the same number; "-" for a missing or non-finite value.
export function real(value) {
  if (value === undefined || value === null || value === "") return "-";
  const x = Number(value);
  return Number.isFinite(x) ? String(x) : "-";
}

function int(value, fallback) {
  const x = Number(value);
  return String(Number.isFinite(x) ? Math.round(x) : fallback);
}

const flag = (value) => (value ? "1" : "0");

function list(values) {
  if (!Array.isArray(values)) return "";
  return values.map((v) => int(v, 0)).join(",");
}

function played(ring) {
  return Array.isArray(ring.played) ? ring.played.map((on) => (on ? "x" : ".")).join("") : "";
}

function ringLine(ring) {
  return [
    "ring",
    `note=${int(ring.note, 36)}`,
    `hits=${int(ring.hits, 0)}`,
    `steps=${int(ring.steps, 16)}`,
    `rotation=${int(ring.rotation, 0)}`,
    `velocity=${real(ring.velocity)}`,
    `velocityTo=${real(ring.velocityTo)}`,
    `accent=${real(ring.accent)}`,
    `accentTo=${real(ring.accentTo)}`,
    `chance=${real(ring.chance)}`,
    `ratchet=${int(ring.ratchet, 1)}`,
    `humanize=${real(ring.humanize)}`,
    `nudge=${real(ring.nudge)}`,
    `length=${int(ring.length, 1)}`,
    `octave=${real(ring.octave)}`,
    `muted=${flag(ring.muted)}`,
    `soloed=${flag(ring.soloed)}`,
    `manual=${flag(ring.manual)}`,
    `fromPattern=${flag(ring.fromPattern)}`,
    `banks=${int(ring.banks || 1, 1)}`,
    `seq=${list(ring.lengthSeq)}`,
    `played=${played(ring)}`,
    // Where the ring plays: written only when not the default.
    ...ringOutputItems(ring),
  ].join(" ");
}

export function seedWord(seed) {
  const x = Math.trunc(Number(seed));
  if (!Number.isFinite(x)) return "1";
  return String(((x % 2 ** 32) + 2 ** 32) % 2 ** 32);
}

function melodyLine(song, draft) {
  return [
    "melody",
    `steps=${int(draft.steps, 16)}`,
    `pulses=${int(draft.pulses, 5)}`,
    `rotation=${int(draft.rotation, 0)}`,
    `motion=${MOTIONS.includes(draft.motion) ? draft.motion : "walk"}`,
    `seed=${seedWord(draft.seed)}`,
    `noteSteps=${int(draft.noteSteps, 1)}`,
    `evolve=${flag(draft.evolve)}`,
    `pool=${keyPool(song, Number(draft.low), Number(draft.high)).join(",")}`,
  ].join(" ");
}

// The ring whose length sequence the recording follows: the selected ring when it is Manual,
// else the ring set.
function lengthOwner(ringSet) {
  const ring = ringSet.rings[ringSet.selected];
  return ring && ring.manual ? ring : ringSet;
}

export function engineText(model, { recording = false } = {}) {
  const song = model.song;
  const pattern = activePattern(model);
  const ringSet = euclidOf(song, pattern);
  tuneRings(song, ringSet, pattern.kind);
  const melodic = pattern.kind === "melodic";
  const melodyView = melodic && model.view === "melody";
  const stepsPerBar = Number(pattern.stepsPerBar) || STEPS_PER_BAR;
  const patternSteps = Math.round(pattern.loopLen / (BAR / stepsPerBar));
  const minSteps = recording ? (Number(lengthOwner(ringSet).banks) || 1) * EUCLID_BANK_BEATS * (stepsPerBar / 4) : 0;
  const lines = [
    "rotanova 1",
    `view ${melodyView ? "melody" : "rings"}`,
    `drum ${melodic ? "0" : "1"}`,
    `channel ${int(song.channel, 1)}`,
    `swing ${real(ringSet.swing ?? 0)}`,
    `stepsPerBar ${stepsPerBar}`,
    `patternSteps ${patternSteps}`,
    `minSteps ${minSteps}`,
    `lengths banks=${int(ringSet.banks || 1, 1)} seq=${list(ringSet.lengthSeq)}`,
    ...ringSet.rings.slice(0, 16).map(ringLine),
  ];
  if (melodyView && model.melodyDraft) lines.push(melodyLine(song, model.melodyDraft));
  return lines.join("\n") + "\n";
}
