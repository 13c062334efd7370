// The window frame, built once: the header (titles and the preset slot), the plug-in bar, the
// editor panel and the action bar, where the window kit puts the version button.
import { h } from './controls.js';
import { guarded } from './guarded.js';

export function buildFrame(root, kit) {
  const presetSlot = h('div', { class: 'preset-slot' });
  const header = h(
    'header',
    { class: 'rn-header' },
    h(
      'div',
      { class: 'rn-titles' },
      h('h1', { class: 'rn-title', text: 'ROTANOVA' }),
      h('div', { class: 'rn-subtitle', text: 'Rhythm generator · MIDI out' }),
    ),
    presetSlot,
  );
  const pluginBar = h('div', { class: 'plugin-bar' });
  const panel = h('main', { class: 'editor-panel' });
  const actionBar = h('div', { class: 'action-bar' });
  root.append(header, pluginBar, panel, actionBar);
  guarded(() => kit.fillActionBar(actionBar));
  return { presetSlot, pluginBar, panel, actionBar };
}
