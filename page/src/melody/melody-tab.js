// The Melody tab: one ring of notes over the whole melodic pattern, its settings
// and actions. Its edits make no undo entries; the periodic sync carries them.
//
// `app` is the editor context (see presets/preset-menu.js): model, commit(),
// render() and the `dragging` flag the steppers use.
import { noteName } from '../model/index.js';
import { RingDrawing, ringColour } from '../editor/ring-drawing.js';
import { h, stepper } from '../editor/controls.js';
import { icon } from '../icons/index.js';
import { melodyDraftOf } from './melody-generator.js';
import { MELODY_MOTIONS, NOTE_LENGTHS } from './melody-presets.js';
import './melody.css';

// Every MIDI note: the song's octave and key with a preset's range reach from C0 (24) to past
// the top of MIDI (the draft keeps its notes within 0..127), and a stored song may hold any note.
// A select without the draft's note would show another one while the draft's range plays, and
// could not choose the draft's note again.
export const MELODY_NOTE_RANGE = [0, 127];

function select({ label, tip, options, value, onChange, name }) {
  const el = h('select', { title: tip, 'data-melody': name });
  for (const option of options) {
    const opt = h('option', { value: String(option.value), text: option.label });
    if (String(option.value) === String(value)) opt.selected = true;
    el.append(opt);
  }
  el.addEventListener('change', () => onChange(el.value));
  return h('label', { class: 'mel-field', title: tip }, h('span', { class: 'ctl-label', text: label }), el);
}

// Appends the stage (the drawn melody ring) and the side column (the card) to
// `container` and returns both.
export function renderMelodyTab(container, app) {
  const model = app.model;
  const draft = melodyDraftOf(model);
  // Stepper edits set the draft and render; no undo entry, no change notice.
  const quiet = {
    commit() {},
    render: () => app.render(),
    get dragging() {
      return app.dragging;
    },
    set dragging(value) {
      app.dragging = value;
    },
  };

  const drawing = new RingDrawing();
  drawing.render({ rings: [{ hits: draft.pulses, steps: draft.steps, rotation: draft.rotation }], selected: -1 });
  const stage = h('div', { class: 'stage mel-stage' }, h('div', { class: 'drawing-wrap' }, drawing.svg));

  const notes = [];
  for (let n = MELODY_NOTE_RANGE[0]; n <= MELODY_NOTE_RANGE[1]; n++) notes.push({ value: n, label: noteName(n) });
  const setNumber = (key) => (value) => {
    draft[key] = Number(value);
  };

  const card = h(
    'div',
    { class: 'card mel-card', style: `--c: ${ringColour(0)}` },
    h(
      'div',
      { class: 'steppers mel-steppers' },
      stepper(
        {
          label: 'Hits',
          name: 'melody-hits',
          value: draft.pulses,
          min: 0,
          max: draft.steps,
          tip: 'how many notes',
          apply: (v) => {
            draft.pulses = v;
          },
        },
        quiet,
      ),
      stepper(
        {
          label: 'Steps',
          name: 'melody-steps',
          value: draft.steps,
          min: draft.steps,
          max: draft.steps,
          tip: 'the melody fills the whole pattern',
          apply: () => {},
        },
        quiet,
      ),
      stepper(
        {
          label: 'Rotation',
          name: 'melody-rotation',
          value: draft.rotation,
          min: 0,
          max: Math.max(0, draft.steps - 1),
          tip: 'shift the rhythm along the steps',
          apply: (v) => {
            draft.rotation = v;
          },
        },
        quiet,
      ),
    ),
    h(
      'div',
      { class: 'mel-fields' },
      select({
        label: 'From',
        name: 'low',
        tip: 'lowest note',
        options: notes,
        value: draft.low,
        onChange: setNumber('low'),
      }),
      select({
        label: 'To',
        name: 'high',
        tip: 'highest note',
        options: notes,
        value: draft.high,
        onChange: setNumber('high'),
      }),
      select({
        label: 'Moves',
        name: 'motion',
        tip: 'how the melody moves',
        options: MELODY_MOTIONS,
        value: draft.motion,
        onChange: (value) => {
          draft.motion = value;
        },
      }),
      select({
        label: 'Length',
        name: 'noteSteps',
        tip: 'how long each note sounds, in steps',
        options: NOTE_LENGTHS,
        value: draft.noteSteps,
        onChange: setNumber('noteSteps'),
      }),
    ),
    h(
      'div',
      { class: 'mel-actions' },
      h('button', {
        type: 'button',
        class: 'tgl mel-evolve' + (draft.evolve ? ' on' : ''),
        'aria-pressed': String(draft.evolve),
        title: 'endless: a new variation of the melody every time the pattern comes round (same rhythm)',
        text: 'Evolve',
        onclick: () => {
          draft.evolve = !draft.evolve;
          app.render();
        },
      }),
      h(
        'button',
        {
          type: 'button',
          class: 'mel-another',
          title: 'another melody with the same rhythm',
          onclick: () => {
            draft.seed = Math.floor(Math.random() * 1e9);
            app.commit();
          },
        },
        icon('dice'),
        'Another',
      ),
    ),
  );
  const side = h('div', { class: 'side mel-side' }, card);
  container.classList.add('mel-layout');
  container.append(stage, side);
  return { stage, side };
}
