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
import './presets.css';

const TIPS = {
  melody: 'ready settings for the melody: hits, range, moves, note length',
  rings: 'ready grooves for the rings: drums, chords, bass lines and length sequences',
};

function button(text, title, className, onClick) {
  const el = document.createElement('button');
  el.type = 'button';
  el.className = className;
  el.textContent = text;
  el.title = title;
  el.addEventListener('click', onClick);
  return el;
}

// Fills the header's preset slot: "‹", the Presets button, "›".
export function renderPresetControls(slot, app) {
  const key = presetMenuKey(app.model);
  const count = presetsFor(key).length;
  const step = (direction) => choosePreset(app, key, steppedIndex(presetIndex(app.model, key), direction, count));
  const label = presetButtonLabel(app.model);
  const main = button(label, key === 'melody' ? TIPS.melody : TIPS.rings, 'preset-button', (event) =>
    app.popupMenu(event.currentTarget, presetMenuItems(app, key)),
  );
  if (label !== PRESETS_LABEL) main.classList.add('preset-chosen');
  const box = document.createElement('div');
  box.className = 'preset-stepper';
  box.dataset.menuKey = key;
  box.append(
    button('‹', 'the preset before', 'preset-step preset-prev', () => step(-1)),
    main,
    button('›', 'the next preset', 'preset-step preset-next', () => step(1)),
  );
  slot.append(box);
  return box;
}
