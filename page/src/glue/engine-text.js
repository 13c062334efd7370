// The engine document as the page writes it: the plug-in's grammar with the page's number forms.
import { BAR, STEPS_PER_BAR, EUCLID_BANK_BEATS, activePattern, cardOwner, tuneRings } from '../model/index.js';
import { keyPool } from '../melody/melody-generator.js';
import { int, lengthsLine, melodyLine, real, ringLine, seedWord } from '../model/engine-lines.js';

export { keyPool, real, seedWord };

export function engineText(model, { recording = false } = {}) {
  const song = model.song;
  const pattern = activePattern(model);
  const ringSet = pattern.euclid;
  tuneRings(song, ringSet, pattern.kind);
  const melodic = pattern.kind === 'melodic';
  const melodyView = melodic && model.view === 'melody';
  const stepsPerBar = Number(pattern.stepsPerBar) || STEPS_PER_BAR;
  const patternSteps = Math.round(pattern.loopLen / (BAR / stepsPerBar));
  const minSteps = recording ? (Number(cardOwner(ringSet).banks) || 1) * EUCLID_BANK_BEATS * (stepsPerBar / 4) : 0;
  const lines = [
    'rotanova 1',
    `view ${melodyView ? 'melody' : 'rings'}`,
    `drum ${melodic ? '0' : '1'}`,
    `channel ${int(song.channel, 1)}`,
    // What notes played into the plug-in do (the song's input: 1 transposes, 2 restarts, 3 both); written only when set.
    ...(song.input & 1 ? ['inputTranspose 1'] : []),
    ...(song.input & 2 ? ['inputRestart 1'] : []),
    `swing ${real(ringSet.swing ?? 0)}`,
    `stepsPerBar ${stepsPerBar}`,
    `patternSteps ${patternSteps}`,
    `minSteps ${minSteps}`,
    lengthsLine(ringSet),
    ...ringSet.rings.slice(0, 16).map(ringLine),
  ];
  if (melodyView && model.melodyDraft) {
    const draft = model.melodyDraft;
    lines.push(melodyLine(draft, keyPool(song, Number(draft.low), Number(draft.high))));
  }
  return lines.join('\n') + '\n';
}
