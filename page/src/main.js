// Start-up and wiring: the model, the window kit, the glue and the editor, and the functions the
// plug-in calls on the page (parameterChanged, stateChanged).
import './base.css';
import { createModel, loadGenerator } from './model/index.js';
import { generator } from './model/generator-module.js';
import { createWindowKit } from '../common/ui/window-kit/index.js';
import { createVersionButtons } from '../plugin-updates/index.js';
import { createGlue } from './glue/index.js';
import { createEditor } from './editor/index.js';
import { renderMelodyTab } from './melody/melody-tab.js';
import { renderPresetControls } from './presets/preset-controls.js';
import { renderClipButton } from './clip-writer/clip-button.js';
import { windowSavedHandler } from './clip-writer/export-clip.js';

// The platform's font rules (base.css) apply before the first layout.
if (typeof window.rotanovaPlatform === 'string') document.documentElement.dataset.platform = window.rotanovaPlatform;

const DISPLAY_NAME = 'Rotanova';
const VERSION = __ROTANOVA_VERSION__;
const MAKER_SITE = __ROTANOVA_MAKER_SITE__;
const PRODUCT_ID = 'rotanova';
const DESIGN_WIDTH = 1000;
// The content height of the page as it first opens (its defaults, Controls folded): with it the
// first opening is laid out once, at its final zoom. Measured in Chromium and WebKitGTK alike; a
// test says when a change of the page's layout makes it wrong.
const EXPECTED_HEIGHT = 1002;
const SCALE_KEY = 'rotanovaWindowScale';
const HEIGHT_KEY = 'rotanovaContentHeight';

// The plug-in places its functions on the page as globals; they are looked up at each call so a
// page without them (a plain browser tab) still runs.
const isBrowserOwn = (fn) => /\{\s*\[native code\]\s*\}\s*$/.test(Function.prototype.toString.call(fn));
const bridge = {};
for (const name of ['postMessage', 'editParameter', 'setParameterValue', 'setState']) {
  bridge[name] = (...args) => {
    const fn = window[name];
    // Without the plug-in, postMessage is the browser's own, which is not a way to the plug-in.
    if (typeof fn !== 'function' || (name === 'postMessage' && isBrowserOwn(fn))) return;
    fn.apply(window, args);
  };
}
const post = (text) => bridge.postMessage(text);

// Whether the pointer is held down on an element: periodic syncs and host re-renders wait for it.
let pressed = false;
document.addEventListener('pointerdown', () => (pressed = true), true);
for (const type of ['pointerup', 'pointercancel']) window.addEventListener(type, () => (pressed = false), true);
window.addEventListener('blur', () => (pressed = false));
// Edits come from these; the periodic sync looks for edits only after one of them.
for (const type of [
  'pointerdown',
  'pointerup',
  'pointercancel',
  'click',
  'input',
  'change',
  'keydown',
  'keyup',
  'wheel',
])
  document.addEventListener(type, () => glue.userActed(), { capture: true, passive: true });

const app = document.getElementById('app');
const sheet = document.getElementById('sheet');
const model = createModel();
// Drawn below, once the glue and the kit it works with exist; null if it could not be drawn.
let editor = null;

const kit = createWindowKit({
  win: window,
  root: app,
  sheet,
  width: DESIGN_WIDTH,
  expectedHeight: EXPECTED_HEIGHT,
  scaleKey: SCALE_KEY,
  heightKey: HEIGHT_KEY,
  post,
  onStorage: () => editor?.takeStoredSettings(),
  renderAll: () => glue.renderAll(),
});

const glue = createGlue({
  model,
  bridge,
  editor: {
    renderAll: () => editor?.renderAll(),
    playhead: (step) => editor?.playhead(step),
  },
  isPressed: () => pressed,
  doc: document,
});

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

// A frame for as long as the editor draws none of its own.
function renderPlainFrame() {
  if (sheet.childElementCount > 0) return;
  sheet.innerHTML =
    '<header class="frame-header"><h1>ROTANOVA</h1><p>Rhythm generator \u00b7 MIDI out</p></header>' +
    '<div class="plugin-bar"></div><div class="editor-panel"></div><div class="action-bar"></div>';
}

window.parameterChanged = (index, value) => glue.parameterChanged(index, value);
window.stateChanged = (key, value) => kit.stateChanged(key, value);
kit.registerEvent('ui', glue.onUiState);
kit.registerEvent('windowStart', glue.onWindowStart);
kit.registerEvent(
  'windowSaved',
  windowSavedHandler((text) => kit.showToast(text)),
);

// What the editor works with; the parts of the panel that other sections of the page draw are
// handed in here, so the editor depends on none of them.
const context = {
  model,
  glue,
  kit,
  post,
  sections: { melodyTab: renderMelodyTab, presetControls: renderPresetControls, clipButton: renderClipButton },
};
function start() {
  try {
    editor = createEditor(context, sheet);
  } catch (error) {
    // The page still greets the plug-in and keeps it in step without its editor.
    console.error('Rotanova: the editor could not be drawn', error);
  }
  renderPlainFrame();
  glue.updatePreviewButtons();
  kit.start();
  versions.load();
  glue.startPeriodicSync();
}

// The generator module before the first draw: compiled right here (a few milliseconds), so the
// first frame is the drawn page; a web engine that refuses to compile a module of its size at once
// on its main thread gets it as soon as it is ready.
try {
  generator();
  start();
} catch {
  loadGenerator().then(start, (error) => {
    console.error('Rotanova: the generator module could not be loaded', error);
    start();
  });
}
