// The "⇩ Drag MIDI" button of the play row: a press that moves 6 px drags the clip
// into the host, a plain click saves it.
//
// `app`: model, toast(text) and post(text) (the page's "plugin" messages).
import { SAVING_TEXT, exportClip } from './export-clip.js';
import './clip-button.css';

export const CLIP_LABEL = '⇩ Drag MIDI';
export const CLIP_TIP =
  'drag into a clip slot or onto a MIDI track: the rings as a MIDI clip · click: save it to Documents/Rotanova Clips';
export const DRAG_DISTANCE = 6;

export function renderClipButton(container, app) {
  const button = document.createElement('button');
  button.type = 'button';
  button.className = 'primary clip-button';
  button.textContent = CLIP_LABEL;
  button.title = CLIP_TIP;

  let press = null;
  button.addEventListener('pointerdown', (event) => {
    if (event.button !== 0) return;
    press = { x: event.clientX, y: event.clientY, id: event.pointerId, dragged: false };
    // Keep the moves coming when the pointer leaves the button before 6 px.
    try {
      button.setPointerCapture(event.pointerId);
    } catch {
      /* a synthetic press has no pointer to capture */
    }
  });
  button.addEventListener('pointermove', (event) => {
    if (!press || press.dragged || event.pointerId !== press.id || (event.buttons & 1) === 0) return;
    if (Math.hypot(event.clientX - press.x, event.clientY - press.y) < DRAG_DISTANCE) return;
    press.dragged = true;
    exportClip('dragfile', app);
  });
  // The record is kept until the click that follows the release has been handled.
  const drop = () => setTimeout(() => (press = null), 0);
  button.addEventListener('pointerup', drop);
  button.addEventListener('pointercancel', drop);
  button.addEventListener('click', () => {
    const dragged = press && press.dragged;
    press = null;
    if (dragged) return;
    if (exportClip('savefile', app)) app.toast(SAVING_TEXT);
  });
  container.append(button);
  return button;
}
