// Undo and redo of the ring set, one history per pattern. A snapshot leaves the selection out, so
// choosing another ring is never an undoable edit.
export const UNDO_LIMIT = 100;

export function snapshotOf(ringSet) {
  return JSON.stringify(ringSet, (key, value) => (key === 'selected' ? undefined : value));
}

export class UndoHistory {
  constructor() {
    this.undo = [];
    this.redo = [];
    this.last = null;
  }

  // Called by every render: edits that came from elsewhere (the host, song settings) are simply taken in.
  take(ringSet) {
    this.last = snapshotOf(ringSet);
  }

  // Records the ring set when it differs from the last snapshot; returns whether an entry was pushed.
  record(ringSet) {
    const snap = snapshotOf(ringSet);
    if (snap === this.last) return false;
    if (this.last !== null) {
      this.undo.push(this.last);
      if (this.undo.length > UNDO_LIMIT) this.undo.shift();
    }
    this.redo = [];
    this.last = snap;
    return true;
  }

  // Moves one step back (or forward) and returns the ring set to show, the selection kept; null when empty.
  step(ringSet, back) {
    const from = back ? this.undo : this.redo;
    const to = back ? this.redo : this.undo;
    if (from.length === 0) return null;
    to.push(snapshotOf(ringSet));
    if (to.length > UNDO_LIMIT) to.shift();
    const text = from.pop();
    this.last = text;
    const restored = JSON.parse(text);
    restored.selected = ringSet.selected;
    return restored;
  }
}
