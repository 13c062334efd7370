// The MIDI clip writer and its "⇩ Drag MIDI" button.
export { writeRings, clipNotes } from './clip-notes.js';
export { pairNoteEvents, SNAP_GRID } from './pair-note-events.js';
export { midiFileBytes, sanitizeFileName } from './midi-file.js';
export { exportClip, windowSavedHandler, windowSavedText } from './export-clip.js';
export { renderClipButton } from './clip-button.js';
