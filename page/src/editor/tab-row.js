// The tab row: the Rings and Melody tabs, undo and redo.
import { h } from './controls.js';

export function buildTabRow(ed) {
  const drums = ed.kind === 'drums';
  const view = ed.view;
  const tab = (v, text, title, disabled) =>
    h('button', {
      type: 'button',
      class: `tab-btn${view === v ? ' on' : ''}`,
      text,
      title,
      disabled,
      'data-tab': v,
      onclick: () => {
        ed.view = v;
        ed.preview.stop();
        ed.render();
      },
    });
  const hist = ed.history();
  return h(
    'div',
    { class: 'tab-row' },
    tab('rings', 'Rings', 'a ring for each sound, one playhead over all of them', false),
    tab(
      'melody',
      'Melody',
      drums ? 'melodies need a melodic track' : "a melody from the song's key on one ring",
      drums,
    ),
    h('span', { class: 'tab-gap' }),
    h('button', {
      type: 'button',
      class: 'undo-btn',
      text: '↶',
      title: 'undo the last change to the rings',
      disabled: hist.undo.length === 0,
      onclick: () => ed.undoRedo(true),
    }),
    h('button', {
      type: 'button',
      class: 'redo-btn',
      text: '↷',
      title: 'redo',
      disabled: hist.redo.length === 0,
      onclick: () => ed.undoRedo(false),
    }),
  );
}
