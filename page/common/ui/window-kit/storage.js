import { decodeText, encodeText } from './base64.js';

// A key/value store kept by the plug-in on disk: every write goes out as a "plugin store" message.
export function createStorage(post) {
  const map = new Map();
  const storage = {
    getItem(key) {
      key = String(key);
      return map.has(key) ? map.get(key) : null;
    },
    setItem(key, value) {
      key = String(key);
      value = String(value);
      map.set(key, value);
      post('plugin store ' + key + '|' + encodeText(value));
    },
    removeItem(key) {
      key = String(key);
      map.delete(key);
      post('plugin store ' + key + '|');
    },
    clear() {
      map.clear();
    },
    key(index) {
      return [...map.keys()][index] ?? null;
    },
    get length() {
      return map.size;
    },
    // Takes over the stored lines of the "windowStorage" event: key, tab, base64 of the value.
    load(text) {
      for (const line of String(text).split('\n')) {
        const tab = line.indexOf('\t');
        if (tab <= 0) continue;
        try {
          map.set(line.slice(0, tab), decodeText(line.slice(tab + 1).replace(/\r$/, '')));
        } catch {
          // A value that does not decode is skipped; the other lines still count.
        }
      }
    },
  };
  return storage;
}

// The page's own localStorage is the plug-in's storage; a data: document has none of its own.
export function installAsLocalStorage(win, storage) {
  try {
    Object.defineProperty(win, 'localStorage', { value: storage, configurable: true, enumerable: true });
  } catch {
    // Left as it is when the browser does not allow it; the page reaches the storage through the kit.
  }
}
