// The card's length-sequence section: length chips, the bank row (pen, banks, Manual, recording,
// clearing) and the 16 beats of the shown bank.
import { ringLabel, bankCount, seqEntry, hasEntry, EUCLID_BANK_BEATS, MAX_BANKS } from '../model/index.js';
import { h } from './controls.js';
import { ringColour } from './ring-drawing.js';
import {
  LENGTH_CHIPS,
  cardOwner,
  setBeat,
  addBank,
  removeBank,
  clearBeats,
  setManual,
  applyChipLength,
  beatOfStep,
  lengthInForce,
} from './length-seq.js';

const SHARED_TINT = '#cbd5e1';

// The step now playing, as the playhead last showed it; 0 when there is none.
function playingStep(ed) {
  return ed.lastStep === null || ed.lastStep === undefined ? 0 : ed.lastStep;
}

export function buildLengthSection(ed, ringSet, ring) {
  const owner = cardOwner(ringSet);
  const shared = owner === ringSet;
  const banks = bankCount(owner);
  ed.shownBank = Math.min(Math.max(0, ed.shownBank | 0), banks - 1);
  const seq = Array.isArray(owner.lengthSeq) ? owner.lengthSeq : [];
  const steps = ring.steps;
  const { patternSteps, stepsPerBeat } = ed.layout;

  const press = (fn) => () => {
    fn(ed.euclid());
    ed.commit();
    ed.render();
  };

  // Row 1: the length chips.
  const chips = h('div', { class: 'len-chips' });
  for (const n of LENGTH_CHIPS) {
    const on = ed.pen ? ed.penLength === n : steps === n;
    let title;
    if (ed.recordingOn) title = `${n} steps from the beat that plays`;
    else if (ed.pen) title = `✎ ${n}: a tap on a beat below sets it`;
    else if (ring.manual) title = `this ring (Manual): ${n} steps, it loops that long`;
    else title = `every ring not on Manual: ${n} steps, each loops that long`;
    chips.append(
      h('button', {
        type: 'button',
        class: `chip${on ? ' on' : ''}`,
        text: String(n),
        title,
        'data-chip': String(n),
        onclick: press((ringSet) => {
          if (ed.recordingOn && ed.previewRunning()) {
            const o = cardOwner(ringSet);
            const { beat } = beatOfStep(playingStep(ed), ed.layout.steps, o, ed.layout.stepsPerBeat);
            setBeat(ringSet, o, beat, n, false);
          } else if (ed.pen) {
            ed.penLength = n;
          } else {
            applyChipLength(ringSet, n);
          }
        }),
      }),
    );
  }

  // Row 2: pen, banks, Manual, recording, clearing.
  const bankRow = h('div', { class: 'len-banks' });
  bankRow.append(
    h('button', {
      type: 'button',
      class: `pen-btn${ed.pen ? ' on' : ''}`,
      text: `✎ ${ed.penLength}`,
      title: ed.pen
        ? "✎ on: the chips above choose the length a tap on a beat sets · tap: the chips set the ring's length again"
        : '✎: the chips above choose the length a tap on a beat sets (a tap on a beat turns it on too)',
      onclick: press(() => {
        ed.pen = !ed.pen;
      }),
    }),
  );
  ed.bankButtons = [];
  for (let b = 0; b < banks; b++) {
    let marked = false;
    for (let i = 0; i < EUCLID_BANK_BEATS; i++) if (seqEntry(seq, b * EUCLID_BANK_BEATS + i)) marked = true;
    const button = h('button', {
      type: 'button',
      class: `bank-btn${b === ed.shownBank ? ' on' : ''}${marked ? ' has' : ''}`,
      text: String(b + 1),
      title: `bank ${b + 1}: beats ${b * EUCLID_BANK_BEATS + 1} to ${(b + 1) * EUCLID_BANK_BEATS}`,
      'data-bank': String(b),
      onclick: press(() => {
        ed.shownBank = b;
      }),
    });
    ed.bankButtons.push(button);
    bankRow.append(button);
  }
  if (banks < MAX_BANKS) {
    bankRow.append(
      h('button', {
        type: 'button',
        class: 'bank-add',
        text: '+',
        title: 'a bank more: 16 beats played after the others',
        onclick: press((ringSet) => {
          ed.shownBank = addBank(ringSet, cardOwner(ringSet));
        }),
      }),
    );
  }
  if (banks > 1) {
    bankRow.append(
      h('button', {
        type: 'button',
        class: 'bank-remove',
        text: '−',
        title: 'the last bank away, with its lengths',
        onclick: press((ringSet) => {
          removeBank(ringSet, cardOwner(ringSet));
        }),
      }),
    );
  }
  bankRow.append(h('span', { class: 'len-gap' }));
  bankRow.append(
    h('button', {
      type: 'button',
      class: `manual-btn${ring.manual ? ' on' : ''}`,
      text: 'Manual',
      title: ring.manual
        ? 'this ring has lengths of its own · tap: it follows the lengths of all rings again'
        : 'the lengths below are those of all rings · tap: this ring gets lengths of its own (starting as a copy)',
      onclick: press((ringSet) => {
        setManual(ringSet, ring, !ring.manual);
      }),
    }),
  );
  bankRow.append(
    h('button', {
      type: 'button',
      class: `rec-btn${ed.recordingOn ? ' is-on' : ''}`,
      text: '● Rec',
      'data-record-button': '',
      title: 'record lengths: while it plays, a length chip goes into the beat that plays',
      onclick: () => toggleRecording(ed),
    }),
  );
  if (hasEntry(seq)) {
    bankRow.append(
      h('button', {
        type: 'button',
        class: 'len-clear',
        text: '✕',
        title: 'empty the beats: of this bank or of all banks (asks first)',
        onclick: () => askClear(ed, shared ? 'all rings' : ringLabel(ed.song, ring, ringSet), banks),
      }),
    );
  }

  // Row 3: the 16 beats of the shown bank.
  const beats = h('div', { class: 'len-beats' });
  ed.beatButtons = [];
  const endBeat = patternSteps / stepsPerBeat;
  for (let i = 0; i < EUCLID_BANK_BEATS; i++) {
    const m = EUCLID_BANK_BEATS * ed.shownBank + i;
    const entry = seqEntry(seq, m);
    const force = entry ? null : lengthInForce(seq, m, steps);
    let cls = 'beat';
    if (entry) cls += ' set';
    else if (force.held) cls += ' held';
    if (m >= endBeat && !entry) cls += ' beyond';
    if (i % 4 === 0) cls += ' bar-start';
    const title =
      `beat ${m + 1}: ` +
      (entry ? `${entry} steps from here` : `${force.length} steps${force.held ? ', held' : ", the ring's own"}`) +
      ` · tap: ✎ ${ed.penLength} (the same again: empty)`;
    const button = h('button', {
      type: 'button',
      class: cls,
      text: entry ? String(entry) : '',
      title,
      'data-beat': String(m),
      onclick: press((ringSet) => {
        ed.pen = true;
        setBeat(ringSet, cardOwner(ringSet), m, ed.penLength, true);
      }),
    });
    ed.beatButtons.push(button);
    beats.append(button);
  }

  return h(
    'div',
    {
      class: `len-section${shared ? ' shared' : ' manual'}`,
      style: `--tint:${shared ? SHARED_TINT : ringColour(ringSet.selected)}`,
    },
    chips,
    bankRow,
    beats,
  );
}

function toggleRecording(ed) {
  if (ed.recordingOn) {
    ed.recordingOn = false;
  } else {
    // On first, so the document the preview starts with already spans every bank.
    ed.recordingOn = true;
    if (!ed.previewRunning()) ed.preview.start();
  }
  ed.commit();
  ed.render();
}

async function askClear(ed, who, banks) {
  const title = `Clear the lengths of ${who}? The rings play their own length again there.`;
  const buttons = banks > 1 ? [`This bank (${ed.shownBank + 1})`, 'All banks', 'Cancel'] : ['Clear', 'Cancel'];
  let choice;
  try {
    choice = await ed.ask(title, buttons);
  } catch {
    return;
  }
  if (!Number.isInteger(choice) || choice < 0 || choice >= buttons.length - 1) return;
  const ringSet = ed.euclid();
  const owner =
    ringSet.rings[ringSet.selected] && ringSet.rings[ringSet.selected].manual
      ? ringSet.rings[ringSet.selected]
      : ringSet;
  clearBeats(ringSet, owner, banks > 1 && choice === 0 ? ed.shownBank : null);
  ed.commit();
  ed.render();
}
