// Turns the rings (or the melody) into clip notes: the plug-in's generator says which steps hit and
// how loud; the clip's own rules place them on its tick grid, with chance decided once per export
// and ratchets dividing the step.
import {
  STEP_TICKS,
  playingRings,
  activePattern,
  activeRingSet,
  euclidLayout,
  ringSetRules,
  RING_FIELD,
} from '../model/index.js';
import { applyMelodyGenerator, fitMelodyDraft, keyPool } from '../melody/melody-generator.js';
import { pairNoteEvents } from './pair-note-events.js';
import { clamp } from '../../common/numbers.js';
import { ringChannel, ringController, ringRest } from '../model/ring-output.js';

const finite = (value, fallback) => (Number.isFinite(Number(value)) && value !== null ? Number(value) : fallback);

// Writes the playing rings of the buffer's ring set into its events, over the whole
// layout; the buffer's loop becomes the layout's length. Each event's status carries
// the channel it plays on; a ring on its own channel marks its note-ons with
// `channel` (1-16). A controller ring writes one 0xB0 event per hit: `note` is the
// controller, `velocity` the value, `restTick` and `rest` the value when the hit ends.
export function writeRings(song, buffer, { random = Math.random } = {}) {
  const ringSet = buffer.euclid;
  const rings = playingRings(ringSet).filter((ring) => !ring.fromPattern);
  const layout = euclidLayout(buffer, ringSet);
  // Which steps each ring hits and how loud: the plug-in's generator's answers.
  const rules = ringSetRules(buffer, ringSet);
  const q = layout.steps;
  const L = q * STEP_TICKS;
  buffer.loopLen = L;
  const melodic = buffer.kind === 'melodic';
  const swing = finite(ringSet.swing, 0);
  const songChannel = clamp(Math.round(finite(song.channel, 1)), 1, 16);
  const events = [];
  for (const ring of rings) {
    const own = ringChannel(ring);
    const nibble = (own || songChannel) - 1;
    const controller = ringController(ring);
    const nudge = finite(ring.nudge, 0);
    const humanize = finite(ring.humanize, 0);
    const chance = finite(ring.chance, 1);
    const ratchet = clamp(Math.round(finite(ring.ratchet, 1)), RING_FIELD.ratchet.minimum, RING_FIELD.ratchet.maximum);
    const length = clamp(Math.round(finite(ring.length, 1)), RING_FIELD.length.minimum, RING_FIELD.length.maximum);
    // Ring step k starts k steps of the ring's own after each cycle's start, while that is before its end.
    const rate = rules.rate(ring);
    const ringTicks = (STEP_TICKS * rate.per) / rate.steps;
    const count = rules.stepsPerCycle(ring, q);
    for (let k = 0; k < count; k++) {
      if (!rules.hitAt(ring, k)) continue;
      let note = finite(ring.note, 36);
      if (melodic && random() < finite(ring.octave, 0)) note += 12;
      let on = Math.round(ringTicks * k);
      const held = melodic ? Math.round(ringTicks * length) - 1 : Math.round(ringTicks / 2);
      let off = Math.min(L - 1, on + held);
      const onEvent = { tick: on, status: 0x90 | nibble, note, velocity: rules.velocity(ring, k, random) };
      if (own) onEvent.channel = own;
      if (chance < 1) onEvent.chance = chance;
      if (ratchet > 1) onEvent.ratchet = ratchet;
      // Swing, nudge and humanize move a hit by parts of the ring's own step.
      const offset = (k % 2 === 1 ? swing : 0) + nudge + (humanize ? (2 * random() - 1) * humanize : 0);
      const exact = ringTicks * k + ringTicks * offset;
      const o = Math.round(exact) - on;
      if (ringTicks !== STEP_TICKS) {
        // Sub-hits are counted from the exact start, in the ring's steps.
        onEvent.stepTicks = ringTicks;
        if (exact !== Math.round(exact)) onEvent.lead = exact - Math.round(exact);
      }
      if (o !== 0) {
        const d = off - on;
        on = (((on + o) % L) + L) % L;
        off = Math.min(L - 1, on + d);
        onEvent.tick = on;
      }
      if (controller >= 0) {
        Object.assign(onEvent, { status: 0xb0 | nibble, note: controller, restTick: off, rest: ringRest(ring) });
        events.push(onEvent);
        continue;
      }
      events.push(onEvent, { tick: off, status: 0x80 | nibble, note, velocity: 0 });
    }
  }
  buffer.events = events;
  if (melodic) delete buffer.generator;
  return buffer;
}

// The buffer a clip is written from: the active pattern's loop and steps, no events.
export function clipBuffer(model) {
  const pattern = activePattern(model);
  return {
    name: pattern.name,
    kind: pattern.kind,
    loopStart: 0,
    loopLen: pattern.loopLen,
    stepsPerBar: pattern.stepsPerBar || 16,
    events: [],
  };
}

export function showsMelody(model) {
  return model.song.kind === 'melodic' && model.view === 'melody' && model.melodyDraft != null;
}

// The ticks of a hit's ring step, and how far its exact start lies from its tick: ratchets divide
// the ring's own step.
const subHits = (ev) => ({ stepTicks: ev.stepTicks ?? STEP_TICKS, lead: ev.lead ?? 0 });

// A controller ring's hits with their chance and ratchets applied: each sub-hit sends
// its value, and the rest (when the ring has one) where that sub-hit ends.
function controlsOf(events, random) {
  const controls = [];
  for (const ev of events) {
    if ((ev.status & 0xf0) !== 0xb0) continue;
    if (ev.chance !== undefined && random() >= ev.chance) continue;
    const r = ev.ratchet > 1 ? ev.ratchet : 1;
    const { stepTicks, lead } = subHits(ev);
    const length = r > 1 ? Math.max(1, Math.round((0.8 * stepTicks) / r)) : ev.restTick - ev.tick;
    const channel = ev.channel ? { channel: ev.channel } : {};
    for (let e = 0; e < r; e++) {
      const tick = ev.tick + Math.round(lead + (e * stepTicks) / r);
      controls.push({ tick, controller: ev.note, value: ev.velocity, ...channel });
      if (ev.rest >= 0)
        controls.push({ tick: tick + length, controller: ev.note, value: ev.rest, rest: true, ...channel });
    }
  }
  return controls;
}

// The clip: { ticks, notes: [{ tick, length, note, velocity, channel? }], controls: [{ tick,
// controller, value, rest?, channel? }] }; a note or control without a channel plays on the song's.
export function clipNotes(model, { random = Math.random } = {}) {
  const buffer = clipBuffer(model);
  if (showsMelody(model)) {
    const { pattern: _tie, ...stored } = model.melodyDraft;
    const draft = fitMelodyDraft(structuredClone(stored), Math.round(buffer.loopLen / STEP_TICKS), model.song);
    applyMelodyGenerator(buffer, draft, keyPool(model.song, draft.low, draft.high));
  } else {
    buffer.euclid = structuredClone(activeRingSet(model));
    writeRings(model.song, buffer, { random });
  }
  const notes = [];
  for (const pair of pairNoteEvents(buffer.events)) {
    const chance = pair.onEv.chance;
    if (chance !== undefined && random() >= chance) continue;
    const r = pair.onEv.ratchet > 1 ? pair.onEv.ratchet : 1;
    const { stepTicks, lead } = subHits(pair.onEv);
    const d = pair.rawEnd - pair.rawStart;
    for (let e = 0; e < r; e++) {
      notes.push({
        tick: pair.rawStart + Math.round(lead + (e * stepTicks) / r),
        length: r > 1 ? Math.max(1, Math.round((0.8 * stepTicks) / r)) : d,
        note: pair.note,
        velocity: pair.vel,
        ...(pair.onEv.channel ? { channel: pair.onEv.channel } : {}),
      });
    }
  }
  return { ticks: buffer.loopLen, notes, controls: controlsOf(buffer.events, random) };
}
