// The editor window: the fixed frame (header, plug-in bar, editor panel, action bar), the Rings and
// Melody tabs, undo and redo, and the playhead display. Every render rebuilds the panel from the model,
// so every control always shows the model; the only state kept here is the view state below.
import './editor.css';
import {
  euclidOf, activePattern as modelActivePattern, ROOTS, SCALE_TABLE, noteName,
} from '../model/index.js';
import { h } from './controls.js';
import { icon } from '../icons/index.js';
import { UndoHistory } from './undo.js';
import { RingDrawing } from './ring-drawing.js';
import { euclidLayout, ringStepAt } from '../model/index.js';
import { cardOwner, beatOfStep } from './length-seq.js';
import { buildRingsTab, buildBarRow, setChildren } from './rings-tab.js';
import { sections } from './sections.js';

export const CONTROLS_OPEN_KEY = 'kestroveEuclidMore';
const MELODY_BARS = [1, 2, 4, 8];
const mod = (a, n) => ((a % n) + n) % n;

const KIND_BUTTONS = [
  { kind: 'drums', text: 'Drums', title: 'a ring for each drum sound (Drum Rack pads from C1)' },
  { kind: 'melodic', text: 'Melodic', title: 'rings on the steps of the key, and the Melody tab' },
];

function storageOf(env) {
  if (env.storage) return env.storage;
  try {
    return window.localStorage;
  } catch {
    return null;
  }
}

let current = null;

// Builds the window frame once and returns the editor. `env` carries the model and what the editor
// uses of the glue and the window kit, either as `glue` and `kit` objects (createGlue, createWindowKit)
// or as single functions: changed(), audition(note, velocity), ask(question, buttons),
// popupMenu(anchor, items), preview ({start, stop, running}), updatePreviewButtons(), renderAll(),
// isRecording() / setRecording(on), storage; `root` is the element the frame goes into.
export function renderEditor(env = {}) {
  const ed = createEditor(resolveEnv(env));
  current = ed;
  ed.renderAll();
  return ed;
}

// Every lookup happens at call time, so the glue and the kit may be attached to `env` after the editor.
function resolveEnv(env) {
  const glue = () => env.glue || {};
  const kit = () => env.kit || {};
  const pick = (own, fromGlue, fromKit) => (...args) => {
    const fn = env[own] || (fromGlue && glue()[fromGlue]) || (fromKit && kit()[fromKit]);
    return fn ? fn(...args) : undefined;
  };
  const has = (own, fromGlue, fromKit) => Boolean(env[own] || (fromGlue && glue()[fromGlue]) || (fromKit && kit()[fromKit]));
  return {
    get model() { return env.model; },
    get root() { return env.root; },
    get storage() { return env.storage || kit().storage || null; },
    get preview() { return env.preview || env.euclidPreview || glue().euclidPreview || null; },
    get euclid() { return has('euclid', 'euclid') ? pick('euclid', 'euclid') : null; },
    get activePattern() { return has('activePattern', 'activePattern') ? pick('activePattern', 'activePattern') : null; },
    get renderAll() { return has('renderAll', 'renderAll') ? pick('renderAll', 'renderAll') : null; },
    get popupMenu() { return has('popupMenu', null, 'popupMenu') ? pick('popupMenu', null, 'popupMenu') : null; },
    get ask() {
      if (env.ask) return env.ask;
      const k = kit();
      return k.askDialog ? (title, buttons) => k.askDialog({ title, buttons }).then((r) => r.button) : null;
    },
    get isRecording() {
      if (env.isRecording) return env.isRecording;
      if ('recording' in env) return () => Boolean(env.recording);
      const g = glue();
      return g.state ? () => Boolean(g.state.recording) : null;
    },
    get setRecording() {
      if (!env.setRecording && 'recording' in env) return (on) => { env.recording = on; };
      return has('setRecording', 'setRecording') ? pick('setRecording', 'setRecording') : null;
    },
    changed: pick('changed', 'scheduleSync'),
    audition: pick('audition', 'audition'),
    toast: pick('toast', null, 'showToast'),
    updatePreviewButtons: pick('updatePreviewButtons', 'updatePreviewButtons'),
    addVersionButton: env.addVersionButton || null,
  };
}

export function renderAll() {
  if (current) current.renderAll();
}

export function renderEuclidPanel() {
  if (current) current.renderEuclidPanel();
}

export function playhead(step) {
  if (current) current.playhead(step);
}

export function currentEditor() {
  return current;
}

function createEditor(env) {
  const model = env.model;
  const storage = storageOf(env);
  const root = env.root || document.getElementById('sheet') || document.body;
  let localRecording = false;

  const ed = {
    env,
    model,
    dragging: false,
    controlsOpen: readControlsOpen(),
    histories: { drums: new UndoHistory(), melodic: new UndoHistory() },
    pen: false,
    penLength: 16,
    shownBank: 0,
    drawing: null,
    lastStep: null,
    rs: null,
    layout: null,
    beatButtons: [],
    bankButtons: [],
    rendering: false,

    get song() { return model.song; },
    get kind() { return model.song.kind === 'melodic' ? 'melodic' : 'drums'; },
    get view() { return model.view === 'melody' ? 'melody' : 'rings'; },
    set view(v) { model.view = v === 'melody' ? 'melody' : 'rings'; },
    // Length recording lives in the glue when there is one (stopping the preview ends it there).
    get recordingOn() { return env.isRecording ? env.isRecording() : localRecording; },
    set recordingOn(on) {
      if (env.setRecording) env.setRecording(Boolean(on));
      else localRecording = Boolean(on);
    },
    get recording() { return ed.recordingOn; },
    set recording(on) { ed.recordingOn = on; },
    // The glue reads and sets the view as `view.rings` (true on the Rings tab).
    viewState: {
      get rings() { return ed.view === 'rings'; },
      set rings(on) { ed.view = on ? 'rings' : 'melody'; },
    },

    pattern() { return env.activePattern ? env.activePattern() : modelActivePattern(model); },
    euclid() { return env.euclid ? env.euclid() : euclidOf(model.song, ed.pattern()); },
    history() { return ed.histories[ed.kind]; },
    preview() { return env.preview || env.euclidPreview || null; },
    previewRunning() {
      const p = ed.preview();
      if (!p) return false;
      return typeof p.running === 'function' ? Boolean(p.running()) : Boolean(p.running);
    },

    // After an edit: one undo entry when the ring set changed, and the change notice for the glue.
    commit() {
      if (ed.dragging) return;
      ed.history().record(ed.euclid());
      if (env.changed) env.changed();
    },
    render() { ed.renderEuclidPanel(); },
    edit(fn) {
      fn(ed.euclid());
      ed.commit();
      ed.renderEuclidPanel();
    },
    audition(note) {
      if (!env.audition) return;
      env.audition(note, 100);
      setTimeout(() => env.audition(note, 0), 150);
    },
    select(index) {
      const rs = ed.euclid();
      if (index < 0 || index >= rs.rings.length) return;
      rs.selected = index;
      ed.audition(rs.rings[index].note);
      ed.commit();
      ed.renderEuclidPanel();
    },
    setControlsOpen(open) {
      ed.controlsOpen = Boolean(open);
      try {
        if (storage) storage.setItem(CONTROLS_OPEN_KEY, ed.controlsOpen ? '1' : '0');
      } catch { /* storage is best effort */ }
    },
    // The fold state arrives with the window storage, after the first render. Returns whether it
    // changed what the panel shows.
    takeStoredSettings() {
      const open = readControlsOpen();
      const changed = open !== ed.controlsOpen;
      ed.controlsOpen = open;
      return changed;
    },
    undoRedo(back) {
      const rs = ed.euclid();
      const restored = ed.history().step(rs, back);
      if (!restored) return;
      ed.pattern().euclid = restored;
      if (env.changed) env.changed();
      ed.renderEuclidPanel();
    },

    // What the glue's renderAll calls: the plug-in bar and the panel.
    renderAll() {
      ed.takeStoredSettings();
      barKey = '';
      ed.renderEuclidPanel();
    },
    renderPluginBar,
    renderEuclidPanel,
    playhead: showPlayhead,
  };

  // A song setting changed: the glue re-renders everything and syncs.
  function requestRenderAll() {
    if (env.renderAll) env.renderAll();
    else ed.renderAll();
  }

  function readControlsOpen() {
    try {
      return Boolean(storage) && storage.getItem(CONTROLS_OPEN_KEY) === '1';
    } catch {
      return false;
    }
  }

  // The frame, built once.
  const presetSlot = h('div', { class: 'preset-slot' });
  const header = h('header', { class: 'rn-header' },
    h('div', { class: 'rn-titles' },
      h('h1', { class: 'rn-title', text: 'ROTANOVA' }),
      h('div', { class: 'rn-subtitle', text: 'Rhythm generator · MIDI out' })),
    presetSlot);
  const pluginBar = h('div', { class: 'plugin-bar' });
  const panel = h('main', { class: 'editor-panel' });
  const actionBar = h('div', { class: 'action-bar' });
  root.append(header, pluginBar, panel, actionBar);
  Object.assign(ed, { sheet: root, header, presetSlot, pluginBar, panel, actionBar });
  if (env.addVersionButton) guarded(() => env.addVersionButton(actionBar));

  function guarded(fn) {
    try {
      return fn();
    } catch (err) {
      console.error(err);
      return undefined;
    }
  }

  // Song settings: each select sets its field as a number and re-renders everything (not undoable).
  const selectTemplates = new Map();
  function songSelect(label, title, options, value, onPick) {
    const tkey = label + JSON.stringify(options);
    let template = selectTemplates.get(tkey);
    if (!template) {
      template = h('select', { title, 'data-select': label });
      for (const [v, text] of options) template.append(h('option', { value: String(v), text }));
      if (selectTemplates.size > 64) selectTemplates.clear();
      selectTemplates.set(tkey, template);
    }
    const select = template.cloneNode(true);
    select.value = String(value);
    select.addEventListener('change', () => {
      onPick(Number(select.value));
      requestRenderAll();
    });
    return h('label', { class: 'bar-select', title }, h('span', { text: label }), select);
  }

  // The bar is rebuilt only when what it shows changed; otherwise "Note" just takes the selected ring's note.
  let barKey = '';
  function syncPluginBar(rs) {
    const song = model.song;
    const ring = rs.rings[rs.selected];
    const key = JSON.stringify([ed.kind, Boolean(ring), song.root, song.scale, song.octave, song.melodyBars, song.channel]);
    if (key !== barKey) {
      barKey = key;
      renderPluginBar(rs);
      return;
    }
    const note = pluginBar.querySelector('select[data-select="Note"]');
    if (note && ring) note.value = String(ring.note);
  }

  function renderPluginBar(ringSet) {
    const song = model.song;
    const kind = ed.kind;
    pluginBar.replaceChildren();
    const kinds = h('div', { class: 'kind-buttons' });
    for (const k of KIND_BUTTONS) {
      kinds.append(h('button', {
        type: 'button', class: `kind-btn${kind === k.kind ? ' on' : ''}`, text: k.text, title: k.title,
        'data-kind': k.kind,
        onclick: () => {
          if (ed.kind === k.kind) return;
          song.kind = k.kind;
          if (k.kind === 'drums') ed.view = 'rings';
          requestRenderAll();
        },
      }));
    }
    pluginBar.append(kinds);
    const rs = ringSet || ed.euclid();
    const ring = rs.rings[rs.selected];
    if (kind === 'drums' && ring) {
      const notes = [];
      for (let n = 0; n <= 127; n++) notes.push([n, `${noteName(n)} (${n})`]);
      pluginBar.append(songSelect('Note', "the MIDI note of the selected ring's sound (a sound on that note swaps with it)",
        notes, ring.note, (n) => {
          // The bar outlives panel renders: take the ring selected now, not the one at build time.
          const set = ed.euclid();
          if (set.rings[set.selected]) swapNote(set, set.rings[set.selected], n);
        }));
    }
    if (kind === 'melodic') {
      pluginBar.append(
        songSelect('Key', 'the key the rings and the melody play in', ROOTS.map((r, i) => [i, r]), song.root,
          (v) => { song.root = v; }),
        songSelect('Scale', 'the scale of the key', SCALE_TABLE.map((s, i) => [i, s.name]), song.scale,
          (v) => { song.scale = v; }),
        songSelect('Octave', "where the rings' I is", [-2, -1, 0, 1, 2, 3].map((o) => [o, noteName(60 + 12 * o)]),
          song.octave, (v) => { song.octave = v; }),
        songSelect('Bars', "the melody's length (the Melody tab fills it)",
          MELODY_BARS.map((b) => [b, `${b} ${b === 1 ? 'bar' : 'bars'}`]), song.melodyBars,
          (v) => { song.melodyBars = v; }));
    }
    const channels = [];
    for (let c = 1; c <= 16; c++) channels.push([c, `Ch ${c}`]);
    pluginBar.append(songSelect('Channel', 'the MIDI channel the notes go out on', channels, song.channel,
      (v) => { song.channel = v; }));
  }

  // A new note for the selected drum ring: the pad and the ring that had it trade notes with it, so the
  // pad labels travel with the sounds.
  function swapNote(rs, ring, note) {
    const old = ring.note;
    if (!Number.isInteger(note) || note < 0 || note > 127 || note === old) return;
    const pads = Array.isArray(model.song.pads) ? model.song.pads : [];
    const padOld = pads.find((p) => p && p.note === old);
    const padNew = pads.find((p) => p && p.note === note);
    if (padOld) padOld.note = note;
    if (padNew) padNew.note = old;
    const other = rs.rings.find((r) => r !== ring && r.note === note);
    ring.note = note;
    if (other) other.note = old;
  }

  function buildTabRow() {
    const drums = ed.kind === 'drums';
    const view = ed.view;
    const tab = (v, text, title, disabled) => h('button', {
      type: 'button', class: `tab-btn${view === v ? ' on' : ''}`, text, title, disabled, 'data-tab': v,
      onclick: () => {
        ed.view = v;
        const p = ed.preview();
        if (p && p.stop) p.stop();
        ed.renderEuclidPanel();
      },
    });
    const hist = ed.history();
    return h('div', { class: 'tab-row' },
      tab('rings', 'Rings', 'a ring for each sound, one playhead over all of them', false),
      tab('melody', 'Melody', drums ? 'melodies need a melodic track' : 'a melody from the song\'s key on one ring', drums),
      h('span', { class: 'tab-gap' }),
      h('button', {
        type: 'button', class: 'undo-btn', text: '↶', title: 'undo the last change to the rings',
        disabled: hist.undo.length === 0, onclick: () => ed.undoRedo(true),
      }),
      h('button', {
        type: 'button', class: 'redo-btn', text: '↷', title: 'redo',
        disabled: hist.redo.length === 0, onclick: () => ed.undoRedo(false),
      }));
  }

  function buildPlayRow() {
    const running = ed.previewRunning();
    const row = h('div', { class: 'play-row' },
      h('button', {
        type: 'button', class: `preview-btn${running ? ' is-on' : ''}`,
        'data-preview-button': '',
        title: "listen at the DAW's tempo while the DAW is stopped (the notes go out as MIDI)",
        onclick: () => {
          const p = ed.preview();
          if (!p) return;
          if (ed.previewRunning()) p.stop();
          else p.start();
        },
      }, icon(running ? 'stop' : 'play'), running ? 'Stop' : 'Preview'));
    const clipSlot = h('span', { class: 'clip-slot' });
    row.append(clipSlot);
    if (sections.renderClipButton) guarded(() => sections.renderClipButton(clipSlot, ed));
    return row;
  }

  function renderEuclidPanel() {
    const pattern = ed.pattern();
    const rs = ed.euclid();
    if (ed.kind === 'drums' && ed.view === 'melody') ed.view = 'rings';
    rs.selected = Math.min(Math.max(0, Number.isInteger(rs.selected) ? rs.selected : 0), Math.max(0, rs.rings.length - 1));
    if (!ed.dragging) ed.history().take(rs);
    ed.rs = rs;
    ed.layout = euclidLayout(pattern, rs, ed.recordingOn ? cardOwner(rs) : null);

    // The bar's "Note" shows the selected ring, so the bar follows every panel render.
    syncPluginBar(rs);
    presetSlot.replaceChildren();
    if (sections.renderPresetControls) guarded(() => sections.renderPresetControls(presetSlot, ed));

    ed.beatButtons = [];
    ed.bankButtons = [];
    let content;
    if (ed.view === 'melody') {
      content = h('div', { class: 'melody-tab' });
      if (sections.renderMelodyTab) guarded(() => sections.renderMelodyTab(content, ed));
    } else {
      if (!ed.drawing) ed.drawing = new RingDrawing();
      content = buildRingsTab(ed, rs);
    }
    const rows = [buildPlayRow(), buildTabRow()];
    if (ed.view === 'rings') rows.push(buildBarRow(ed, rs));
    rows.push(content);
    setChildren(panel, rows);
    if (env.updatePreviewButtons) guarded(() => env.updatePreviewButtons());
    if (ed.view === 'rings' && ed.lastStep !== null && !ed.rendering) {
      ed.rendering = true;
      try {
        showPlayhead(ed.lastStep);
      } finally {
        ed.rendering = false;
      }
    }
  }

  // The Rings tab's playhead: recolours the current segments, turns the hand, marks beat and bank.
  // Only what differs from the last display is touched, and a step shown already costs nothing: the
  // plug-in may report the same playhead many times while a step lasts.
  let shown = null;
  function markNow(button, previous) {
    if (previous === button) return button;
    if (previous) previous.classList.remove('now');
    if (button) button.classList.add('now');
    return button;
  }

  function showPlayhead(step) {
    const valid = step !== null && step !== undefined && Number.isFinite(Number(step));
    ed.lastStep = valid ? Math.round(Number(step)) : null;
    if (ed.view !== 'rings' || !ed.drawing || !ed.rs) return;
    // A render builds new buttons and redraws the rings: the marks start again from nothing.
    if (!shown || shown.rs !== ed.rs || shown.layout !== ed.layout || shown.beatButtons !== ed.beatButtons
      || shown.bankButtons !== ed.bankButtons) {
      shown = { rs: ed.rs, layout: ed.layout, beatButtons: ed.beatButtons, bankButtons: ed.bankButtons,
        step: undefined, beat: null, bank: null };
    }
    if (shown.step === ed.lastStep) return;
    if (!valid) {
      shown.step = null;
      shown.beat = markNow(null, shown.beat);
      shown.bank = markNow(null, shown.bank);
      ed.drawing.mark([], null);
      return;
    }
    const rs = ed.rs;
    const layout = ed.layout;
    const p = mod(ed.lastStep, layout.steps);
    const { beat, bank } = beatOfStep(p, layout.steps, cardOwner(rs), layout.stepsPerBeat);
    if (ed.recordingOn && bank !== ed.shownBank && !ed.rendering) {
      ed.shownBank = bank;
      ed.renderEuclidPanel();
      return;
    }
    shown.step = ed.lastStep;
    const rings = rs.rings;
    const positions = new Array(rings.length);
    for (let i = 0; i < rings.length; i++) {
      const at = ringStepAt(rs, rings[i], p, layout.stepsPerBar);
      positions[i] = at.length === rings[i].steps ? at.index : -1;
    }
    let angle = 0;
    const sel = rings[rs.selected];
    if (sel) {
      const at = ringStepAt(rs, sel, p, layout.stepsPerBar);
      angle = ((at.index + 0.5) / at.length) * 360;
    }
    ed.drawing.mark(positions, angle);
    shown.beat = markNow(bank === ed.shownBank ? ed.beatButtons[beat - 16 * bank] || null : null, shown.beat);
    shown.bank = markNow(ed.bankButtons[bank] || null, shown.bank);
  }

  return ed;
}
