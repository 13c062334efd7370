// The preset library: drum, melodic, melody and length-sequence presets, and the
// Presets button with its stepper and menu.
export { DRUM_PRESET_GROUPS, SOUND_KINDS } from './drum-presets.js';
export { MELODIC_PRESET_GROUPS } from './melodic-presets.js';
export { LENGTH_PRESETS } from './length-presets.js';
export {
  DRUM_PRESETS,
  MELODIC_PRESETS,
  applyDrumPreset,
  applyMelodicPreset,
  applyLengthPreset,
  applyRingRow,
} from './apply-presets.js';
export {
  PRESETS_LABEL,
  presetMenuKey,
  presetButtonLabel,
  presetMenuItems,
  choosePreset,
  chooseLengthPreset,
} from './preset-menu.js';
export { renderPresetControls } from './preset-controls.js';
