// A stand-in for the plug-in's side of the editor window. It places the page functions the
// plug-in places (postMessage, editParameter, setParameterValue, setState, requestStateFile,
// sendNote) on `win`, answers the "plugin" messages the way the plug-in does (a storage map, also
// placed in the page as window.rotanovaWindowStorage before its script runs unless
// `storageBeforeLoad` is false; "hello" answered by "windowStorage", the held "ui" state and
// "windowStart"; "size" and "open" recorded) and records, in order, everything the page sends.
//
// installFakeNative must stay self-contained: browser tests inject its source text into the page.
export function installFakeNative(win, options = {}) {
  const encode = (text) => {
    const bytes = new TextEncoder().encode(String(text));
    let binary = '';
    for (const b of bytes) binary += String.fromCharCode(b);
    return btoa(binary);
  };
  const decode = (value) => {
    const binary = atob(value);
    return new TextDecoder().decode(Uint8Array.from(binary, (c) => c.charCodeAt(0)));
  };
  const storage = new Map(Object.entries(options.storage || {}));
  const native = {
    log: [],
    sizes: [],
    opens: [],
    stores: [],
    storage,
    heldUi: options.ui ? encode(options.ui) : '',
    pageReady: false,
    queue: [],
    params: new Map(),
    states: new Map(),
    decode,
    encode,
  };
  const later = (fn) => (win.setTimeout || setTimeout)(fn, options.tickMs ?? 16);
  const callPage = (name, ...args) => {
    const fn = win[name];
    if (typeof fn === 'function') fn(...args);
  };
  const sendEvent = (name, text) => callPage('stateChanged', name, encode(text));
  // The storage file's text: one "key<TAB>value" line per entry, in byte order of the keys.
  const storageText = () => {
    const bytes = (key) => new TextEncoder().encode(key);
    const byteOrder = (a, b) => {
      const x = bytes(a);
      const y = bytes(b);
      for (let i = 0; i < Math.min(x.length, y.length); i++) if (x[i] !== y[i]) return x[i] - y[i];
      return x.length - y.length;
    };
    const keys = [...storage.keys()].sort(byteOrder);
    return keys.map((key) => `${key}\t${storage.get(key)}\n`).join('');
  };
  // Placed before the page's script runs, as the plug-in does (the "hello" answer still follows).
  if (options.storageBeforeLoad !== false) win.rotanovaWindowStorage = encode(storageText());
  let tickPending = false;

  function dispatch(text) {
    if (text.startsWith('size ')) {
      const numbers = text.slice(5).trim().split(/\s+/).map(Number);
      native.sizes.push({ innerWidth: numbers[0], innerHeight: numbers[1], width: numbers[2], height: numbers[3] });
    } else if (text.startsWith('store ')) {
      const rest = text.slice(6);
      const bar = rest.indexOf('|');
      if (bar <= 0) return;
      const key = rest.slice(0, bar);
      const value = rest.slice(bar + 1);
      if (/[\t\n]/.test(key)) return;
      native.stores.push({ key, value });
      if (value === '') storage.delete(key);
      else storage.set(key, value);
    } else if (text.startsWith('open ')) {
      native.opens.push(text.slice(5));
    } else if (text === 'hello') {
      sendEvent('windowStorage', storageText());
      native.pageReady = true;
      if (native.heldUi) callPage('stateChanged', 'ui', native.heldUi);
      sendEvent('windowStart', '1');
    }
  }

  // The plug-in handles "plugin" messages on its next idle tick, in arrival order.
  function idleTick() {
    tickPending = false;
    const batch = native.queue.splice(0);
    for (const text of batch) dispatch(text);
  }

  win.postMessage = (message) => {
    if (typeof message !== 'string') return;
    if (message.startsWith('plugin ')) {
      native.log.push({ type: 'plugin', text: message.slice(7) });
      native.queue.push(message.slice(7));
      if (!tickPending) {
        tickPending = true;
        later(idleTick);
      }
      return;
    }
    const blank = message.indexOf(' ');
    const word = blank < 0 ? message : message.slice(0, blank);
    const rest = blank < 0 ? '' : message.slice(blank + 1);
    if (word === 'setparam') {
      const [index, value] = rest.split(' ');
      native.log.push({ type: 'setparam', index: Number(index), value: Number(value) });
      native.params.set(Number(index), Number(value));
    } else if (word === 'editparam') {
      const [index, flag] = rest.split(' ');
      native.log.push({ type: 'editparam', index: Number(index), started: flag !== '0' });
    } else if (word === 'setstate') {
      const space = rest.indexOf(' ');
      if (space <= 0) return;
      const key = rest.slice(0, space);
      const value = rest.slice(space + 1);
      native.log.push({ type: 'setstate', key, value });
      // The plug-in takes the state; the editor's held "ui" copy changes only when the host delivers one.
      native.states.set(key, value);
    } else {
      native.log.push({ type: 'unknown', text: message });
    }
  };
  win.editParameter = (index, started) => win.postMessage('editparam ' + index + ' ' + (started ? '1' : '0'));
  win.setParameterValue = (index, value) => win.postMessage('setparam ' + index + ' ' + value);
  win.setState = (key, value) => win.postMessage('setstate ' + key + ' ' + value);
  win.requestStateFile = (key) => win.postMessage('reqstatefile ' + key);
  win.sendNote = (channel, note, velocity) => win.postMessage('sendnote ' + channel + ' ' + note + ' ' + velocity);

  // What the host does: a parameter change reaches the page with six decimals, as the plug-in formats it.
  native.hostParameter = (index, value) => callPage('parameterChanged', index, Number(Number(value).toFixed(6)));
  native.hostUiState = (text) => {
    native.heldUi = encode(text);
    if (native.pageReady) callPage('stateChanged', 'ui', native.heldUi);
  };
  native.sendEvent = sendEvent;
  native.sent = (type) => native.log.filter((entry) => entry.type === type);
  native.engineDocuments = () =>
    native.log.filter((e) => e.type === 'setstate' && e.key === 'engine').map((e) => decode(e.value));
  native.uiDocuments = () =>
    native.log.filter((e) => e.type === 'setstate' && e.key === 'ui').map((e) => decode(e.value));
  win.__fakeNative = native;
  return native;
}
