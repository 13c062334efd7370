// Start-up and wiring: the model, the window kit, the glue and the editor, and the functions the
// plug-in calls on the page (parameterChanged, stateChanged).
import "./base.css";
import { createModel, BAR, PPQN, stepTicksOf } from "./model/index.js";
import { createWindowKit } from "../common/ui/window-kit/index.js";
import { createVersionButtons } from "../plugin-updates/index.js";
import { createGlue } from "./glue/index.js";
import { renderEditor } from "./editor/index.js";
import { installPageSections } from "./presets/install-sections.js";

// The platform's font rules (base.css) apply before the first layout.
if (typeof window.rotanovaPlatform === "string") document.documentElement.dataset.platform = window.rotanovaPlatform;

const DISPLAY_NAME = "Rotanova";
const VERSION = __ROTANOVA_VERSION__;
const MAKER_SITE = __ROTANOVA_MAKER_SITE__;
const PRODUCT_ID = "rotanova";
const DESIGN_WIDTH = 1000;
const SCALE_KEY = "rotanovaWindowScale";

// The plug-in places its functions on the page as globals; they are looked up at each call so a
// page without them (a plain browser tab) still runs.
const isBrowserOwn = (fn) => /\{\s*\[native code\]\s*\}\s*$/.test(Function.prototype.toString.call(fn));
const bridge = {};
for (const name of ["postMessage", "editParameter", "setParameterValue", "setState"]) {
  bridge[name] = (...args) => {
    const fn = window[name];
    // Without the plug-in, postMessage is the browser's own, which is not a way to the plug-in.
    if (typeof fn !== "function" || (name === "postMessage" && isBrowserOwn(fn))) return;
    fn.apply(window, args);
  };
}
const post = (text) => bridge.postMessage(text);

// Whether the pointer is held down on an element: periodic syncs and host re-renders wait for it.
let pressed = false;
document.addEventListener("pointerdown", () => (pressed = true), true);
for (const type of ["pointerup", "pointercancel"]) window.addEventListener(type, () => (pressed = false), true);
window.addEventListener("blur", () => (pressed = false));
// Edits come from these; the periodic sync looks for edits only after one of them.
for (const type of ["pointerdown", "pointerup", "pointercancel", "click", "input", "change", "keydown", "keyup", "wheel"])
  document.addEventListener(type, () => glue.userActed(), { capture: true, passive: true });

const app = document.getElementById("app");
const sheet = document.getElementById("sheet");
const model = createModel();
const editorHooks = {};

const kit = createWindowKit({
  win: window,
  root: app,
  sheet,
  width: DESIGN_WIDTH,
  scaleKey: SCALE_KEY,
  post,
  onStorage: (storage) => editorHooks.takeStoredSettings?.(storage),
  renderAll: () => glue.renderAll(),
});

const glue = createGlue({ model, bridge, editor: editorHooks, isPressed: () => pressed, doc: document });

const versions = createVersionButtons({
  kit,
  doc: document,
  displayName: DISPLAY_NAME,
  version: VERSION,
  productId: PRODUCT_ID,
  site: MAKER_SITE,
  fetchFn: (...args) => fetch(...args),
  platform: () => window.rotanovaPlatform,
});
kit.onActionBar(versions.attach);

// What the editor sections get to work with.
const env = {
  PPQN,
  BAR,
  SNAP_GRID: 24,
  STEP_VELOCITY: 100,
  stepTicksOf,
  get melodicBaseNote() {
    return 60 + 12 * model.song.octave;
  },
  model,
  kit,
  storage: kit.storage,
  euclid: glue.euclid,
  activePattern: glue.activePattern,
  engineText: glue.engineText,
  hostValues: glue.hostValues,
  setHostValue: glue.setHostValue,
  uiState: glue.uiState,
  restore: glue.restore,
  changed: () => glue.scheduleSync(),
  renderAll: () => glue.renderAll(),
  toast: (text) => kit.showToast(text),
  audition: (note, velocity) => glue.audition(note, velocity),
  auditionNote: (note) => glue.auditionNote(note),
  ask: (question, buttons) => kit.askDialog({ title: question, buttons }).then((answer) => answer.button),
  askDialog: kit.askDialog,
  popupMenu: kit.popupMenu,
  openLink: kit.openLink,
  addVersionButton: (actionBar) => kit.fillActionBar(actionBar),
  scheduleSync: () => glue.scheduleSync(),
  registerEvent: kit.registerEvent,
  post,
  euclidPreview: glue.euclidPreview,
  updatePreviewButtons: glue.updatePreviewButtons,
  showPlayhead: glue.showPlayhead,
  get recording() {
    return glue.state.recording;
  },
  set recording(on) {
    glue.setRecording(on);
  },
  get previewStep() {
    return glue.state.previewStep;
  },
  get runState() {
    return glue.state.runState;
  },
};

// A frame for as long as the editor draws none of its own.
function renderPlainFrame() {
  if (sheet.childElementCount > 0) return;
  sheet.innerHTML =
    '<header class="frame-header"><h1>ROTANOVA</h1><p>Rhythm generator \u00b7 MIDI out</p></header>' +
    '<div class="plugin-bar"></div><div class="editor-panel"></div><div class="action-bar"></div>';
}

window.parameterChanged = (index, value) => glue.parameterChanged(index, value);
window.stateChanged = (key, value) => kit.stateChanged(key, value);
kit.registerEvent("ui", glue.onUiState);
kit.registerEvent("windowStart", glue.onWindowStart);

installPageSections({ post, registerEvent: kit.registerEvent, toast: (text) => kit.showToast(text) });
env.root = sheet;
try {
  Object.assign(editorHooks, renderEditor(env) || {});
} catch (error) {
  // The page still greets the plug-in and keeps it in step without its editor.
  console.error("Rotanova: the editor could not be drawn", error);
}
renderPlainFrame();
glue.updatePreviewButtons();
kit.start();
versions.load();
glue.startPeriodicSync();
