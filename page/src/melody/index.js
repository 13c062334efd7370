// The Melody tab and the seeded melody generator.
export { seededRandom } from './seeded-random.js';
export {
  melodyNotes,
  applyMelodyGenerator,
  keyPool,
  keyBaseNote,
  melodyDraftOf,
  newMelodyDraft,
  fitMelodyDraft,
  applyMelodyPreset,
} from './melody-generator.js';
export { MELODY_PRESETS, MELODY_MOTIONS, NOTE_LENGTHS } from './melody-presets.js';
export { renderMelodyTab } from './melody-tab.js';
