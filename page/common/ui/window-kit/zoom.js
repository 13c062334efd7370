import { clamp } from '../../numbers.js';

export const MIN_SCALE = 0.45;
export const MAX_SCALE = 2;
const SIZE_TOLERANCE = 3;
const HEIGHT_TOLERANCE = 6;
const SETTLE_MS = 450;
const MEASURE_MS = 30;

export function zoomFor(windowWidth, windowHeight, width, height) {
  return Math.min(windowWidth / width, windowHeight / height);
}

export function defaultScale(screen, width, height) {
  return Math.min(1, Math.max(MIN_SCALE, Math.min((0.9 * screen.width) / width, (0.85 * screen.height) / height)));
}

export function effectiveScale(scale, screen, height) {
  return Math.max(MIN_SCALE, Math.min(scale, (0.9 * screen.height) / height));
}

// The page is laid out at the designed width and zoomed to fit its window; it asks the plug-in
// for a window of its proportions at the user's scale, and learns a new scale when the user
// resizes the window. `heightKey` keeps the content height between openings: the page is zoomed
// for it before its first layout, so a page of the stored height is laid out once, at its final
// zoom (every new zoom lays the page out again and looks its fonts up at new sizes). Until a height
// is stored, `expectedHeight` (the content height of the page as it first opens, if it knows it)
// stands in for it.
export function createZoom({ win, root, sheet, width, expectedHeight = 0, storage, scaleKey, heightKey, post }) {
  const page = win.document.body;
  const state = { height: 0, measured: 0, scale: 0, pending: null, zoom: 1 };
  let settleTimer = 0;
  let measureTimer = 0;
  let contentObserver = null;

  const screen = () => ({
    width: win.screen?.availWidth || width,
    height: win.screen?.availHeight || 900,
  });

  // The sheet's natural height. Its height, alignment and overflow are released for the
  // measurement unless its style leaves them natural already (then the measurement only reads, and
  // costs nothing when the page is laid out). The release is not a change of the content: its own
  // style writes are taken out of the content observer's records, or every measurement would
  // schedule the next one.
  const MEASURING = [
    ['height', 'auto'],
    ['alignSelf', 'start'],
    ['overflow', 'visible'],
  ];
  function laidOutNaturally() {
    if (MEASURING.some(([name]) => sheet.style[name] !== '')) return false;
    const computed = sheet.computedStyleMap?.();
    if (!computed) return false;
    const parent = sheet.parentElement ? win.getComputedStyle(sheet.parentElement).display : 'block';
    const inFlow = parent === 'block' || parent === 'flow-root';
    return (
      String(computed.get('height')) === 'auto' &&
      String(computed.get('overflow-y')) === 'visible' &&
      (inFlow || ['start', 'flex-start', 'self-start'].includes(String(computed.get('align-self'))))
    );
  }

  function measureHeight() {
    if (laidOutNaturally()) return Math.max(200, Math.ceil(sheet.scrollHeight));
    const saved = MEASURING.map(([name]) => sheet.style[name]);
    for (const [name, value] of MEASURING) sheet.style[name] = value;
    const h = sheet.scrollHeight;
    MEASURING.forEach(([name], i) => (sheet.style[name] = saved[i]));
    const others = (contentObserver?.takeRecords() || []).filter(
      (r) => !(r.target === sheet && r.attributeName === 'style'),
    );
    if (others.length > 0) contentChanged();
    return Math.max(200, Math.ceil(h));
  }

  // A style write invalidates the page's style even when the value stays the same.
  function setStyle(element, name, value) {
    if (element.style[name] !== value) element.style[name] = value;
  }

  function applyZoom() {
    const h = state.height || measureHeight();
    const z = zoomFor(win.innerWidth, win.innerHeight, width, h);
    if (!(z > 0) || !Number.isFinite(z)) return;
    state.zoom = z;
    setStyle(page, 'zoom', String(z));
    setStyle(root, 'width', width + 'px');
    setStyle(root, 'marginLeft', Math.max(0, (win.innerWidth / z - width) / 2) + 'px');
  }

  function sendSizeRequest() {
    const h = state.height || measureHeight();
    if (state.scale === 0) state.scale = defaultScale(screen(), width, h);
    const e = effectiveScale(state.scale, screen(), h);
    const target = { width: Math.round(width * e), height: Math.round(h * e) };
    if (
      Math.abs(win.innerWidth - target.width) <= SIZE_TOLERANCE &&
      Math.abs(win.innerHeight - target.height) <= SIZE_TOLERANCE
    ) {
      state.pending = null;
      return;
    }
    state.pending = target;
    post(`plugin size ${win.innerWidth} ${win.innerHeight} ${target.width} ${target.height}`);
  }

  function onResize() {
    applyZoom();
    const p = state.pending;
    if (
      p &&
      Math.abs(win.innerWidth - p.width) <= SIZE_TOLERANCE &&
      Math.abs(win.innerHeight - p.height) <= SIZE_TOLERANCE
    ) {
      state.pending = null;
      return;
    }
    clearTimeout(settleTimer);
    settleTimer = setTimeout(() => {
      const h = state.height || measureHeight();
      const e = effectiveScale(state.scale || defaultScale(screen(), width, h), screen(), h);
      if (Math.abs(state.zoom - e) <= 0.003) {
        sendSizeRequest();
        return;
      }
      state.scale = clamp(state.zoom, MIN_SCALE, MAX_SCALE);
      storage.setItem(scaleKey, String(Math.round(state.scale * 1000) / 1000));
      sendSizeRequest();
    }, SETTLE_MS);
  }

  function storedHeight() {
    const value = heightKey ? Number(storage.getItem(heightKey)) : 0;
    return Number.isFinite(value) && value >= 200 ? value : 0;
  }

  function rememberHeight(h) {
    if (heightKey && storedHeight() !== h) storage.setItem(heightKey, String(h));
  }

  function remeasure() {
    const h = measureHeight();
    applyZoom();
    if (Math.abs(h - state.height) > HEIGHT_TOLERANCE) {
      state.height = h;
      applyZoom();
      sendSizeRequest();
      rememberHeight(h);
    }
  }

  function contentChanged() {
    clearTimeout(measureTimer);
    measureTimer = setTimeout(remeasure, MEASURE_MS);
  }

  function storedScale() {
    const value = Number(storage.getItem(scaleKey));
    return Number.isFinite(value) ? value : 0;
  }

  // Before the first layout: the zoom for the stored content height, else for the height the
  // page expects of itself.
  const provisionalHeight = storedHeight() || expectedHeight;
  if (provisionalHeight) {
    state.height = provisionalHeight;
    applyZoom();
  }

  return {
    state,
    applyZoom,
    sendSizeRequest,
    // Start: the stored scale, the content height, the zoom, the first size request. The zoom the
    // page was laid out with stays while the content fits it and falls short of it by no more than
    // the measuring tolerance.
    start() {
      state.scale = storedScale() ? clamp(storedScale(), MIN_SCALE, MAX_SCALE) : 0;
      const h = measureHeight();
      const fitsProvisional =
        provisionalHeight > 0 && h <= provisionalHeight && provisionalHeight - h <= HEIGHT_TOLERANCE;
      if (!fitsProvisional) state.height = h;
      applyZoom();
      sendSizeRequest();
      state.measured = h;
      win.addEventListener('resize', onResize);
      contentObserver = new win.MutationObserver(contentChanged);
      contentObserver.observe(sheet, { childList: true, subtree: true, attributes: true, characterData: true });
      if (win.ResizeObserver) new win.ResizeObserver(contentChanged).observe(sheet);
    },
    // The window storage arrived: a stored scale other than 0 and the one in use takes effect.
    takeStoredScale() {
      const value = storedScale();
      if (value === 0 || clamp(value, MIN_SCALE, MAX_SCALE) === state.scale) return;
      state.scale = clamp(value, MIN_SCALE, MAX_SCALE);
      sendSizeRequest();
    },
    zoom: () => state.zoom,
    // Keeps the height measured at the start for the next opening (after the page's hello).
    rememberStartHeight: () => rememberHeight(state.measured),
  };
}
