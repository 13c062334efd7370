// The play row: the preview button (the glue keeps its label in step with the plug-in) and the
// slot of the clip button.
import { h } from './controls.js';
import { icon } from '../icons/index.js';
import { guarded } from './guarded.js';

export function buildPlayRow(ed, clipButton) {
  const running = ed.previewRunning();
  const row = h(
    'div',
    { class: 'play-row' },
    h(
      'button',
      {
        type: 'button',
        class: `preview-btn${running ? ' is-on' : ''}`,
        'data-preview-button': '',
        title: "listen at the DAW's tempo while the DAW is stopped (the notes go out as MIDI)",
        onclick: () => {
          if (ed.previewRunning()) ed.preview.stop();
          else ed.preview.start();
        },
      },
      icon(running ? 'stop' : 'play'),
      running ? 'Stop' : 'Preview',
    ),
  );
  const clipSlot = h('span', { class: 'clip-slot' });
  row.append(clipSlot);
  guarded(() => clipButton(clipSlot, ed));
  return row;
}
