// Keeps the plug-in in step with the page model: parameters and the engine document go out,
// host automation comes back in, and the page previews and auditions through the plug-in.
import {
  PARAMETER_LAYOUT,
  RING_CLAMP,
  RING_FIELD,
  activePattern,
  activeRingSet,
  detachRing,
  restore as restoreModel,
  uiState as modelUiState,
} from '../model/index.js';
import { decodeText, encodeText } from '../../common/ui/window-kit/base64.js';
import { engineText as writeEngineText } from './engine-text.js';
import { setIconLabel } from '../icons/index.js';
import { clamp } from '../../common/numbers.js';

export { keyPool, real, seedWord } from './engine-text.js';

// The plug-in's parameter layout (see model/ring-fields.js); RING_FIELDS names a ring's
// parameters in order, and a ring not in use shows its fields' defaults.
const { ring: RING_SLOTS, ...PARAMETER_INDICES } = PARAMETER_LAYOUT;
export const PARAMETER = Object.freeze(PARAMETER_INDICES);
export const RING_FIELDS = Object.freeze(RING_SLOTS.map((slot) => slot.symbol));
export const RUN_STATE = Object.freeze({ stopped: 0, withDaw: 1, previewing: 2 });
export const EMPTY_RING_VALUES = Object.freeze(RING_SLOTS.map((slot) => RING_FIELD[slot.field].default));
const parameterValueOf = (ring, slot) =>
  RING_FIELD[slot.field].kind === 'flag' ? (ring[slot.field] ? 1 : 0) : ring[slot.field];

export const SYNC_DEBOUNCE_MS = 120;
export const PERIODIC_SYNC_MS = 150;
export const GESTURE_END_MS = 350;
export const ECHO_WINDOW_MS = 700;
export const HOST_RENDER_MS = 60;
export const AUDITION_MS = 150;
const EPSILON = 1e-6;

export const PREVIEW_BUTTON_SELECTOR = '[data-preview-button]';
export const RECORD_BUTTON_SELECTOR = '[data-record-button]';
export const HIGHLIGHT_CLASS = 'is-on';

// The run state arrives again and again while nothing changes: a button is written only when it
// would show something else (every write costs the page a style pass).
const setIfChanged = (element, property, value) => {
  if (element[property] !== value) element[property] = value;
};
const highlight = (element, on) => {
  if (element.classList.contains(HIGHLIGHT_CLASS) !== on) element.classList.toggle(HIGHLIGHT_CLASS, on);
};
const roundHalfUp = (value) => Math.floor(value + 0.5);

// `bridge` holds the plug-in's page functions (postMessage, editParameter, setParameterValue,
// setState); `editor` the render hooks (renderAll, playhead); `isPressed` tells whether the user
// holds an element down; `doc` is where the preview and record buttons live.
export function createGlue({ model, bridge, editor = {}, isPressed = () => false, doc = null, log = console }) {
  const mirror = new Array(PARAMETER.count).fill(undefined);
  const lastSent = new Array(PARAMETER.count).fill(-Infinity);
  const gestureOpen = new Array(PARAMETER.count).fill(false);
  const gestureTimers = new Array(PARAMETER.count).fill(0);
  const state = {
    started: false,
    lastEngineText: '',
    lastWindowSettings: '',
    restoredWindowSettings: '',
    runState: RUN_STATE.stopped,
    previewRequested: false,
    recording: false,
    previewStep: null,
  };
  let syncTimer = 0;
  let hostRenderTimer = 0;
  let periodicTimer = 0;
  let userActedSinceSync = false;

  const euclid = () => activeRingSet(model);
  const engineText = () => writeEngineText(model, { recording: state.recording });
  const uiState = () => modelUiState(model);
  const restore = (text) => restoreModel(model, text);

  function hostValues() {
    const ringSet = euclid();
    const values = [Number(ringSet.swing) || 0, Number(model.song.channel), NaN, NaN];
    const rings = (PARAMETER.count - PARAMETER.ringFirst) / PARAMETER.perRing;
    for (let r = 0; r < rings; r++) {
      const ring = ringSet.rings[r];
      if (!ring) values.push(...EMPTY_RING_VALUES);
      else values.push(...RING_SLOTS.map((slot) => parameterValueOf(ring, slot)));
    }
    return values.map(Number);
  }

  // Applies a value from the host to the model; false when the index has nothing to change.
  function setHostValue(index, value) {
    value = Number(value);
    if (!Number.isFinite(value) || !Number.isInteger(index)) return false;
    const ringSet = euclid();
    if (index === PARAMETER.swing) {
      ringSet.swing = clamp(value, 0, 0.5);
      return true;
    }
    if (index === PARAMETER.channel) {
      model.song.channel = clamp(roundHalfUp(value), 1, 16);
      return true;
    }
    if (index < PARAMETER.ringFirst || index >= PARAMETER.count) return false;
    const ring = ringSet.rings[Math.floor((index - PARAMETER.ringFirst) / PARAMETER.perRing)];
    if (!ring) return false;
    switch (RING_FIELDS[(index - PARAMETER.ringFirst) % PARAMETER.perRing]) {
      case 'hits':
        detachRing(ring, true);
        ring.hits = clamp(roundHalfUp(value), RING_FIELD.hits.minimum, ring.steps);
        break;
      case 'steps':
        detachRing(ring, true);
        ring.steps = RING_CLAMP.steps(roundHalfUp(value));
        ring.hits = Math.min(ring.hits, ring.steps);
        ring.rotation = Math.min(ring.rotation, ring.steps - 1);
        break;
      case 'rotation': {
        const rotation = clamp(roundHalfUp(value), RING_FIELD.rotation.minimum, ring.steps - 1);
        if (Array.isArray(ring.played) && ring.played.length > 0) {
          const old = ring.played;
          const n = old.length;
          const shift = rotation - (Number(ring.rotation) || 0);
          ring.played = old.map((_, i) => old[(((i - shift) % n) + n) % n]);
        }
        detachRing(ring, false);
        ring.rotation = rotation;
        break;
      }
      case 'velocity':
        detachRing(ring, false);
        ring.velocity = RING_CLAMP.velocity(value);
        break;
      case 'chance':
        detachRing(ring, false);
        ring.chance = RING_CLAMP.chance(value);
        break;
      case 'mute':
        ring.muted = value >= 0.5;
        break;
    }
    return true;
  }

  const call = (name, ...args) => {
    try {
      bridge[name]?.(...args);
    } catch (error) {
      log.warn?.(`Rotanova: ${name} failed`, error);
    }
  };

  function sendParameter(index, value) {
    lastSent[index] = Date.now();
    if (!gestureOpen[index]) {
      call('editParameter', index, true);
      gestureOpen[index] = true;
    }
    clearTimeout(gestureTimers[index]);
    call('setParameterValue', index, value);
    gestureTimers[index] = setTimeout(() => {
      call('editParameter', index, false);
      gestureOpen[index] = false;
    }, GESTURE_END_MS);
  }

  function syncToPlugin() {
    if (!state.started) return;
    const text = engineText();
    if (text !== state.lastEngineText) {
      state.lastEngineText = text;
      const values = hostValues();
      values.forEach((value, index) => {
        if (Number.isFinite(value) && !(Math.abs(value - mirror[index]) < EPSILON)) {
          mirror[index] = value;
          sendParameter(index, value);
        }
      });
      call('setState', 'engine', encodeText(text));
    }
    const settings = uiState();
    if (settings !== state.lastWindowSettings) {
      state.lastWindowSettings = settings;
      call('setState', 'ui', encodeText(settings));
    }
  }

  function scheduleSync() {
    if (!state.started) return;
    clearTimeout(syncTimer);
    syncTimer = setTimeout(syncToPlugin, SYNC_DEBOUNCE_MS);
  }

  function updatePreviewButtons() {
    if (!doc) return;
    const running = preview.running;
    const withDaw = state.runState === RUN_STATE.withDaw;
    for (const button of doc.querySelectorAll(PREVIEW_BUTTON_SELECTOR)) {
      if (withDaw) {
        setIconLabel(button, 'play', 'With DAW');
        setIfChanged(button, 'disabled', true);
        setIfChanged(button, 'title', 'the rings play with the DAW: its transport starts and stops them');
      } else {
        setIconLabel(button, running ? 'stop' : 'play', running ? 'Stop' : 'Preview');
        setIfChanged(button, 'disabled', false);
        setIfChanged(button, 'title', "listen at the DAW's tempo while the DAW is stopped (the notes go out as MIDI)");
      }
      highlight(button, running);
    }
    for (const button of doc.querySelectorAll(RECORD_BUTTON_SELECTOR)) highlight(button, state.recording);
  }

  function renderAll() {
    try {
      editor.renderAll?.();
    } catch (error) {
      // A failed render must not stop the plug-in from getting the model.
      log.error?.('Rotanova: the editor could not be drawn', error);
    }
    scheduleSync();
    updatePreviewButtons();
  }

  function showPlayhead(step) {
    state.previewStep = step;
    editor.playhead?.(step);
  }

  const preview = {
    get running() {
      return state.previewRequested || state.runState !== RUN_STATE.stopped;
    },
    start() {
      if (state.runState === RUN_STATE.withDaw) return;
      state.previewRequested = true;
      syncToPlugin();
      call('setState', 'preview', '1');
      updatePreviewButtons();
    },
    stop() {
      state.previewRequested = false;
      state.recording = false;
      if (state.runState === RUN_STATE.previewing) call('setState', 'preview', '0');
      updatePreviewButtons();
      showPlayhead(null);
    },
  };

  function parameterChanged(index, value) {
    index = Number(index);
    value = Number(value);
    if (index === PARAMETER.playhead) {
      showPlayhead(Number.isFinite(value) && value >= 0 ? roundHalfUp(value) : null);
      return;
    }
    if (index === PARAMETER.running) {
      if (!Number.isFinite(value)) return;
      state.runState = roundHalfUp(value);
      if (state.runState !== RUN_STATE.previewing) state.previewRequested = false;
      updatePreviewButtons();
      return;
    }
    if (!Number.isInteger(index) || index < 0 || index >= PARAMETER.count || !Number.isFinite(value)) return;
    if (Date.now() - lastSent[index] < ECHO_WINDOW_MS) return;
    if (Math.abs(value - mirror[index]) < EPSILON) return;
    mirror[index] = value;
    if (state.started && setHostValue(index, value)) {
      // The plug-in already holds this change: the next sync must not send the document back.
      state.lastEngineText = engineText();
      clearTimeout(hostRenderTimer);
      hostRenderTimer = setTimeout(() => {
        if (!isPressed()) renderAll();
      }, HOST_RENDER_MS);
    }
  }

  // The host's values win over the page's own: unknown ones are taken from the page. Returns
  // whether any host value changed the model.
  function adoptHostValues() {
    let changed = false;
    // The page's values are read again only after a host value changed them (a ring's steps
    // may clamp its rotation, which comes later).
    let own = hostValues();
    for (let index = 0; index < PARAMETER.count; index++) {
      if (mirror[index] === undefined) mirror[index] = own[index];
      else if (
        Number.isFinite(own[index]) &&
        Math.abs(mirror[index] - own[index]) > EPSILON &&
        setHostValue(index, mirror[index])
      ) {
        changed = true;
        own = hostValues();
      }
    }
    return changed;
  }

  function onUiState(value) {
    let text;
    try {
      text = decodeText(value ?? '');
    } catch {
      return;
    }
    if (text === '' || text === state.lastWindowSettings) return;
    let restored;
    try {
      restored = restore(text);
    } catch (error) {
      log.warn?.('Rotanova: the saved settings could not be read', error);
      return;
    }
    if (!restored) return;
    state.lastWindowSettings = text;
    state.restoredWindowSettings = text;
    if (state.started) {
      adoptHostValues();
      renderAll();
    }
  }

  function onWindowStart() {
    state.started = true;
    const changed = adoptHostValues();
    if (!state.restoredWindowSettings) state.lastEngineText = engineText();
    // The page has drawn its model already; it draws again only when restored settings or the
    // host's values changed it (a render here would hold back the window's first picture).
    if (changed || state.restoredWindowSettings) {
      renderAll();
    } else {
      scheduleSync();
      updatePreviewButtons();
    }
  }

  function audition(note, velocity) {
    call('setState', 'note', `${Math.round(note)} ${Math.round(velocity)}`);
  }

  function auditionNote(note) {
    audition(note, 100);
    setTimeout(() => audition(note, 0), AUDITION_MS);
  }

  return {
    state,
    mirror,
    euclid,
    activePattern: () => activePattern(model),
    engineText,
    hostValues,
    setHostValue,
    uiState,
    restore,
    syncToPlugin,
    scheduleSync,
    sendParameter,
    parameterChanged,
    adoptHostValues,
    onUiState,
    onWindowStart,
    renderAll,
    showPlayhead,
    updatePreviewButtons,
    euclidPreview: preview,
    audition,
    auditionNote,
    setRecording(on) {
      state.recording = Boolean(on);
    },
    // The periodic sync carries edits that send no change notice; they all come from the user's
    // hands, so it looks for them only after input, and an untouched editor does no work at all.
    userActed() {
      userActedSinceSync = true;
    },
    startPeriodicSync() {
      clearInterval(periodicTimer);
      periodicTimer = setInterval(() => {
        if (!userActedSinceSync || isPressed()) return;
        userActedSinceSync = false;
        syncToPlugin();
      }, PERIODIC_SYNC_MS);
    },
  };
}
