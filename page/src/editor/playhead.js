// The Rings tab's playhead: recolours the current segments, turns the hand, marks beat and bank.
// Only what differs from the last display is touched, and a step shown already costs nothing: the
// plug-in may report the same playhead many times while a step lasts.
import { mod } from '../../common/numbers.js';
import { ringSetRules } from '../model/index.js';
import { beatOfStep, cardOwner } from './length-seq.js';

function markNow(button, previous) {
  if (previous === button) return button;
  if (previous) previous.classList.remove('now');
  if (button) button.classList.add('now');
  return button;
}

// Returns show(step): the step of the pattern that plays, or null for none.
export function createPlayhead(ed) {
  let shown = null;

  return function show(step) {
    const valid = step !== null && step !== undefined && Number.isFinite(Number(step));
    ed.lastStep = valid ? Math.round(Number(step)) : null;
    if (ed.view !== 'rings' || !ed.drawing || !ed.shownRingSet) return;
    // A render builds new buttons and redraws the rings: the marks start again from nothing.
    if (
      !shown ||
      shown.ringSet !== ed.shownRingSet ||
      shown.layout !== ed.layout ||
      shown.beatButtons !== ed.beatButtons ||
      shown.bankButtons !== ed.bankButtons
    ) {
      shown = {
        ringSet: ed.shownRingSet,
        layout: ed.layout,
        // The generator's answers for every ring, from one document of the ring set as drawn.
        rules: ringSetRules({ stepsPerBar: ed.layout.stepsPerBar }, ed.shownRingSet),
        beatButtons: ed.beatButtons,
        bankButtons: ed.bankButtons,
        step: undefined,
        beat: null,
        bank: null,
      };
    }
    if (shown.step === ed.lastStep) return;
    if (!valid) {
      shown.step = null;
      shown.beat = markNow(null, shown.beat);
      shown.bank = markNow(null, shown.bank);
      ed.drawing.mark([], null);
      return;
    }
    const ringSet = ed.shownRingSet;
    const layout = ed.layout;
    const p = mod(ed.lastStep, layout.steps);
    const { beat, bank } = beatOfStep(p, layout.steps, cardOwner(ringSet), layout.stepsPerBeat);
    // While lengths are recorded the card follows the bank that plays.
    if (ed.recordingOn && bank !== ed.shownBank && !ed.rendering) {
      ed.shownBank = bank;
      ed.render();
      return;
    }
    shown.step = ed.lastStep;
    const rings = ringSet.rings;
    const rules = shown.rules;
    // Each ring lights the step of its own that plays now, counted at its rate.
    const now = rings.map((ring) => rules.stepAt(ring, rules.stepPlaying(ring, p)));
    const positions = now.map((at, i) => (at.length === rings[i].steps ? at.index : -1));
    const selected = now[ringSet.selected];
    const angle = selected ? ((selected.index + 0.5) / selected.length) * 360 : 0;
    ed.drawing.mark(positions, angle);
    shown.beat = markNow(bank === ed.shownBank ? ed.beatButtons[beat - 16 * bank] || null : null, shown.beat);
    shown.bank = markNow(ed.bankButtons[bank] || null, shown.bank);
  };
}
