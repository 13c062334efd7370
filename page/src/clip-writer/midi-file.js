// A one-track Standard MIDI File (format 0, 96 ticks per quarter note).
import { PPQN } from '../model/index.js';

const TIME_SIGNATURE_4_4 = [0x00, 0xff, 0x58, 0x04, 0x04, 0x02, 0x18, 0x08];
const END_OF_TRACK = [0xff, 0x2f, 0x00];

// Characters a file name may not hold on Windows, plus "&", each become "-".
export function sanitizeFileName(name) {
  return String(name).replace(/[\\/:*?"<>|&]/g, '-');
}

// A number in 7-bit groups, most significant first, every group but the last
// with bit 0x80 set.
export function variableLength(value) {
  let n = Math.max(0, Math.floor(value));
  const groups = [n & 0x7f];
  n = Math.floor(n / 128);
  while (n > 0) {
    groups.unshift((n & 0x7f) | 0x80);
    n = Math.floor(n / 128);
  }
  return groups;
}

function clampInt(value, low, high) {
  const n = Math.round(Number(value));
  if (!Number.isFinite(n)) return low;
  return Math.min(high, Math.max(low, n));
}

// clip: { ticks, notes: [{ tick, length, note, velocity, channel? }], controls?: [{ tick,
// controller, value, rest?, channel? }] }; channels counted from 1, `channel` for those without one.
export function midiFileBytes(clip, name, channel = 1) {
  const total = Math.max(1, Math.round(Number(clip.ticks)) || 0);
  const c = (((clampInt(channel, 1, 16) - 1) % 16) + 16) % 16;
  const channelOf = (item) => (item.channel === undefined ? c : clampInt(item.channel, 1, 16) - 1);

  const events = [];
  for (const n of clip.notes) {
    const t = clampInt(n.tick, 0, total - 1);
    const note = clampInt(n.note, 0, 127);
    const length = Math.max(1, Math.round(Number(n.length)) || 0);
    const status = channelOf(n);
    events.push({
      tick: t,
      on: true,
      status: 0x90 | status,
      note,
      velocity: clampInt(n.velocity, 1, 127),
      order: events.length,
    });
    events.push({
      tick: Math.min(total, t + length),
      on: false,
      status: 0x80 | status,
      note,
      velocity: 64,
      order: events.length,
    });
  }
  // A rest ends a hit as a note-off does; a value at the loop's end has nothing left to change.
  for (const k of clip.controls || []) {
    const t = clampInt(k.tick, 0, total);
    if (t >= total && !k.rest) continue;
    events.push({
      tick: t,
      on: !k.rest,
      status: 0xb0 | channelOf(k),
      note: clampInt(k.controller, 0, 119),
      velocity: clampInt(k.value, 0, 127),
      order: events.length,
    });
  }
  // Offs and rests before ons and values at the same tick, so a repeated note is
  // released before it sounds again; otherwise the written order stays.
  events.sort((a, b) => a.tick - b.tick || Number(a.on) - Number(b.on) || a.order - b.order);

  const nameBytes = new TextEncoder().encode(String(name));
  const track = [0x00, 0xff, 0x03, ...variableLength(nameBytes.length), ...nameBytes, ...TIME_SIGNATURE_4_4];
  let previous = 0;
  for (const e of events) {
    track.push(...variableLength(e.tick - previous), e.status, e.note, e.velocity);
    previous = e.tick;
  }
  track.push(...variableLength(Math.max(0, total - previous)), ...END_OF_TRACK);

  const length = track.length;
  const header = [
    ...ascii('MThd'),
    0,
    0,
    0,
    6,
    0,
    0,
    0,
    1,
    0,
    PPQN,
    ...ascii('MTrk'),
    (length >>> 24) & 0xff,
    (length >>> 16) & 0xff,
    (length >>> 8) & 0xff,
    length & 0xff,
  ];
  return Uint8Array.from([...header, ...track]);
}

function ascii(text) {
  return [...text].map((ch) => ch.charCodeAt(0));
}
