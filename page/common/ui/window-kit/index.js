// The page's layer between its editor and the plug-in window: storage, events from the native
// side, toasts, dialogs, menus, zoom and size requests. It knows nothing of rings.
import { decodeText } from './base64.js';
import { createStorage, installAsLocalStorage } from './storage.js';
import { createToast } from './toast.js';
import { createDialogs } from './dialog.js';
import { createMenus } from './menu.js';
import { createZoom } from './zoom.js';
import './window-kit.css';

export { encodeText, decodeText } from './base64.js';
export { placeMenu } from './menu.js';
export { zoomFor, defaultScale, effectiveScale } from './zoom.js';

export const ACTION_BAR_CLASS = 'action-bar';

export function createWindowKit({
  win,
  root,
  sheet,
  width = 1000,
  expectedHeight,
  scaleKey,
  heightKey,
  post,
  onStorage,
  renderAll,
}) {
  const doc = win.document;
  const storage = createStorage(post);
  installAsLocalStorage(win, storage);
  // The plug-in places the window storage in the page before its script runs (as the
  // "windowStorage" event carries it), so the page is first drawn with its stored settings.
  if (typeof win.rotanovaWindowStorage === 'string') {
    try {
      storage.load(decodeText(win.rotanovaWindowStorage));
    } catch {
      // Left for the "windowStorage" event.
    }
  }
  const handlers = new Map();
  const zoom = createZoom({ win, root, sheet, width, expectedHeight, storage, scaleKey, heightKey, post });
  const actionBarHooks = [];

  function stateChanged(key, value) {
    if (key === 'windowStorage') {
      let text;
      try {
        text = decodeText(value ?? '');
      } catch {
        return;
      }
      storage.load(text);
      zoom.takeStoredScale();
      // The page is drawn already: it draws again unless its stored settings change nothing it shows.
      if (onStorage?.(storage) !== false) renderAll?.();
      return;
    }
    const handler = handlers.get(key);
    if (handler) handler(value);
  }

  // Every action bar that appears in the page gets what the kit puts there (the version button).
  function fillActionBar(bar) {
    if (bar.dataset.kitFilled) return;
    bar.dataset.kitFilled = '1';
    for (const hook of actionBarHooks) hook(bar);
  }

  function fillActionBars() {
    for (const bar of [...doc.getElementsByClassName(ACTION_BAR_CLASS)]) fillActionBar(bar);
  }

  return {
    storage,
    stateChanged,
    registerEvent(name, handler) {
      handlers.set(name, handler);
    },
    showToast: createToast(doc),
    askDialog: createDialogs(doc),
    popupMenu: createMenus(doc, () => zoom.zoom()),
    openLink(url) {
      post('plugin open ' + url);
    },
    fillActionBar,
    onActionBar(hook) {
      actionBarHooks.push(hook);
    },
    zoom,
    start() {
      zoom.start();
      fillActionBars();
      new win.MutationObserver(fillActionBars).observe(doc.body, { childList: true, subtree: true });
      post('plugin hello');
      zoom.rememberStartHeight();
    },
  };
}
