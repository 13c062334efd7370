// What the Presets button and its stepper do. The menu key follows the tab:
// "melody" on the Melody tab, else "rings:" and the song's kind.
//
// `app` is the editor (editor/editor-state.js) or anything with its members:
//   model                 the page model (song, patterns, view, presetAt, melodyDraft)
//   commit(), render()    record the edit and send the change notice; rebuild the panel
//   toast(text)           the window kit's toast
//   popupMenu(anchor, items)  the window kit's (nested) popup menu
//   showBank(index)       optional: the length-sequence bank the card shows
import { activeRingSet, ringLabel } from '../model/index.js';
import { DRUM_PRESET_GROUPS } from './drum-presets.js';
import { MELODIC_PRESET_GROUPS } from './melodic-presets.js';
import { LENGTH_PRESETS } from './length-presets.js';
import {
  DRUM_PRESETS,
  MELODIC_PRESETS,
  applyDrumPreset,
  applyLengthPreset,
  applyMelodicPreset,
} from './apply-presets.js';
import { MELODY_PRESETS } from '../melody/melody-presets.js';
import { applyMelodyPreset, melodyDraftOf } from '../melody/melody-generator.js';

export const PRESETS_LABEL = 'Presets';

const LISTS = {
  'rings:drums': DRUM_PRESETS,
  'rings:melodic': MELODIC_PRESETS,
  melody: MELODY_PRESETS,
};

export function presetMenuKey(model) {
  const melodic = model.song.kind === 'melodic';
  if (melodic && model.view === 'melody') return 'melody';
  return melodic ? 'rings:melodic' : 'rings:drums';
}

export function presetsFor(key) {
  return LISTS[key] || [];
}

// The index last chosen under `key`, or null when none (or a stored one that no
// longer points at a preset).
export function presetIndex(model, key) {
  const at = model.presetAt && model.presetAt[key];
  return Number.isInteger(at) && at >= 0 && at < presetsFor(key).length ? at : null;
}

// What the Presets button reads: the name of the preset last chosen, else "Presets".
export function presetButtonLabel(model) {
  const key = presetMenuKey(model);
  const index = presetIndex(model, key);
  return index === null ? PRESETS_LABEL : presetsFor(key)[index].name;
}

// The preset "›" (+1) or "‹" (−1) goes to, wrapping; from none: the first or the last.
export function steppedIndex(current, direction, count) {
  if (current === null) return direction > 0 ? 0 : count - 1;
  return (((current + direction) % count) + count) % count;
}

export function choosePreset(app, key, index) {
  const model = app.model;
  const preset = presetsFor(key)[index];
  if (!preset) return;
  model.presetAt = { ...(model.presetAt || {}), [key]: index };
  if (key === 'melody') {
    applyMelodyPreset(model.song, melodyDraftOf(model), preset);
    app.toast('Melody preset ' + preset.name + ': ' + preset.description);
    app.render();
    return;
  }
  const ringSet = activeRingSet(model);
  if (key === 'rings:drums') applyDrumPreset(model.song, ringSet, preset);
  else applyMelodicPreset(model.song, ringSet, preset);
  app.showBank?.(0);
  app.toast('Rotanova preset ' + preset.name + ': ' + preset.description);
  app.commit();
  app.render();
}

export function chooseLengthPreset(app, preset) {
  const model = app.model;
  const ringSet = activeRingSet(model);
  const manualRing = applyLengthPreset(ringSet, preset);
  const target = manualRing ? 'only ' + ringLabel(model.song, manualRing, ringSet) + ' (Manual)' : 'all rings';
  app.showBank?.(0);
  app.toast('Length sequence ' + preset.name + ': ' + preset.description + ' · ' + target);
  app.commit();
  app.render();
}

// The menu: the melody presets by name, or the ring presets in their groups and,
// with a ring selected, the length sequences.
export function presetMenuItems(app, key = presetMenuKey(app.model)) {
  if (key === 'melody') {
    return MELODY_PRESETS.map((preset, index) => ({ label: preset.name, action: () => choosePreset(app, key, index) }));
  }
  const groups = key === 'rings:melodic' ? MELODIC_PRESET_GROUPS : DRUM_PRESET_GROUPS;
  const list = presetsFor(key);
  const items = groups.map((group) => ({
    label: group.group,
    action: group.presets.map((preset) => {
      const index = list.findIndex((p) => p.name === preset.name);
      return { label: preset.name, action: () => choosePreset(app, key, index) };
    }),
  }));
  const ringSet = activeRingSet(app.model);
  if (ringSet.rings[ringSet.selected]) {
    items.push({
      label: 'Length sequences',
      action: LENGTH_PRESETS.map((preset) => ({ label: preset.name, action: () => chooseLengthPreset(app, preset) })),
    });
  }
  return items;
}
