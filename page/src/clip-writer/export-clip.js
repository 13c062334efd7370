// Exporting the pattern (or the melody) as a MIDI clip: the page writes the file,
// the native side drags it into the host ("dragfile") or saves it under
// Documents/Rotanova Clips ("savefile") and answers a save with "windowSaved".
import { decodeText } from '../../common/ui/window-kit/base64.js';
import { BAR } from '../model/index.js';
import { PRESETS_LABEL, presetButtonLabel } from '../presets/preset-menu.js';
import { clipNotes, showsMelody } from './clip-notes.js';
import { midiFileBytes, sanitizeFileName } from './midi-file.js';

export const NO_HITS_TEXT = 'No hits to write: give a ring some hits first';
export const SAVING_TEXT = 'Saving to Documents/Rotanova Clips…';

export function bytesToBase64(bytes) {
  let binary = '';
  for (let i = 0; i < bytes.length; i += 0x8000) binary += String.fromCharCode(...bytes.subarray(i, i + 0x8000));
  return btoa(binary);
}

// The preset shown in the header, else "Melody" on the Melody tab, else "Rings".
export function clipMiddleName(model) {
  const label = presetButtonLabel(model);
  if (label !== PRESETS_LABEL) return label;
  return model.song.kind === 'melodic' && model.view === 'melody' ? 'Melody' : 'Rings';
}

export function clipFileName(middle, bars) {
  return sanitizeFileName('Rotanova ' + middle + ' ' + bars + ' ' + (bars === 1 ? 'bar' : 'bars')) + '.mid';
}

// Builds the clip and posts it; returns { fileName, bytes }, or null when there
// was nothing to write (the toast says so and nothing is posted).
export function exportClip(kind, app) {
  const model = app.model;
  const clip = clipNotes(model, { random: app.random || Math.random });
  if (clip.notes.length === 0 && !(clip.controls?.length > 0)) {
    app.toast(NO_HITS_TEXT);
    return null;
  }
  const bars = Math.max(1, Math.round(clip.ticks / BAR));
  const fileName = clipFileName(clipMiddleName(model), bars);
  const bytes = midiFileBytes(clip, fileName.slice(0, -'.mid'.length), model.song.channel);
  app.post('plugin ' + kind + ' ' + fileName + '|' + bytesToBase64(bytes));
  return { fileName, bytes, melody: showsMelody(model) };
}

// The toast for a "windowSaved" value: base64 of the saved path, or of "!" and an error.
export function windowSavedText(value) {
  let text;
  try {
    text = decodeText(value ?? '');
  } catch {
    return null;
  }
  if (text === '') return null;
  if (text.startsWith('!')) return text.slice(1);
  const parts = text.split(/[\\/]/);
  return 'Saved ' + parts[parts.length - 1] + ' to Documents/Rotanova Clips: drag it into a clip';
}

export function windowSavedHandler(toast) {
  return (value) => {
    const text = windowSavedText(value);
    if (text) toast(text);
  };
}
