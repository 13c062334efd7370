// Length given to a note-on that never finds its note-off.
export const SNAP_GRID = 24;

// Pairs note-ons with their note-offs. Events are { tick, status, note, velocity }.
// Each key (channel, note) keeps a stack of open notes: an off closes the most
// recently opened one. Notes left open end SNAP_GRID ticks after their start.
export function pairNoteEvents(events) {
  const ordered = events
    .map((event, index) => ({ event, index }))
    .sort((a, b) => a.event.tick - b.event.tick || a.index - b.index)
    .map(({ event }) => event);

  const open = new Map();
  const pairs = [];
  for (const ev of ordered) {
    const kind = ev.status & 0xf0;
    const channel = ev.status & 0x0f;
    const key = channel * 128 + ev.note;
    if (kind === 0x90 && ev.velocity > 0) {
      if (!open.has(key)) open.set(key, []);
      open.get(key).push(ev);
    } else if (kind === 0x80 || kind === 0x90) {
      const stack = open.get(key);
      const on = stack && stack.pop();
      if (on) pairs.push(pairOf(on, ev, ev.tick));
    }
  }
  // Map keeps the order in which keys first opened; each stack from the bottom up.
  for (const stack of open.values()) {
    for (const on of stack) pairs.push(pairOf(on, null, on.tick + SNAP_GRID));
  }
  return pairs;
}

function pairOf(on, off, end) {
  return {
    note: on.note,
    channel: on.status & 0x0f,
    vel: on.velocity,
    rawStart: on.tick,
    rawEnd: end,
    onEv: on,
    offEv: off,
    manual: Boolean(on.manual),
  };
}
