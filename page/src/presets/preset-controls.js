// The Presets button between "‹" and "›", in the header's preset slot.
import {
  PRESETS_LABEL,
  choosePreset,
  presetButtonLabel,
  presetIndex,
  presetMenuItems,
  presetMenuKey,
  presetsFor,
  steppedIndex,
} from './preset-menu.js';
import { h } from '../editor/controls.js';
import './presets.css';

const TIPS = {
  melody: 'ready settings for the melody: hits, range, moves, note length',
  rings: 'ready grooves for the rings: drums, chords, bass lines and length sequences',
};

// Fills the header's preset slot: "‹", the Presets button, "›".
export function renderPresetControls(slot, app) {
  const key = presetMenuKey(app.model);
  const count = presetsFor(key).length;
  const step = (direction) => choosePreset(app, key, steppedIndex(presetIndex(app.model, key), direction, count));
  const label = presetButtonLabel(app.model);
  const box = h(
    'div',
    { class: 'preset-stepper', 'data-menu-key': key },
    h('button', {
      type: 'button',
      class: 'preset-step preset-prev',
      text: '‹',
      title: 'the preset before',
      onclick: () => step(-1),
    }),
    h('button', {
      type: 'button',
      class: 'preset-button' + (label === PRESETS_LABEL ? '' : ' preset-chosen'),
      text: label,
      title: key === 'melody' ? TIPS.melody : TIPS.rings,
      onclick: (event) => app.popupMenu(event.currentTarget, presetMenuItems(app, key)),
    }),
    h('button', {
      type: 'button',
      class: 'preset-step preset-next',
      text: '›',
      title: 'the next preset',
      onclick: () => step(1),
    }),
  );
  slot.append(box);
  return box;
}
