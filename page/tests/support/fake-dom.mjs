// Just enough of a document for Node tests to build the editor's controls with controls.js's
// h() and read them back: elements with attributes, children, listeners and the properties
// the controls set (value, min, max, disabled, className, textContent, title, style).
class FakeElement {
  constructor(tag) {
    this.tagName = tag.toUpperCase();
    this.children = [];
    this.attributes = new Map();
    this.listeners = new Map();
    this.className = '';
    this.textContent = '';
    this.title = '';
    this.style = { cssText: '', setProperty() {} };
  }
  setAttribute(name, value) {
    this.attributes.set(name, String(value));
  }
  getAttribute(name) {
    return this.attributes.has(name) ? this.attributes.get(name) : null;
  }
  hasAttribute(name) {
    return this.attributes.has(name);
  }
  get value() {
    return this.value_ ?? this.getAttribute('value') ?? '';
  }
  set value(v) {
    this.value_ = String(v);
  }
  get min() {
    return this.getAttribute('min') ?? '';
  }
  get max() {
    return this.getAttribute('max') ?? '';
  }
  get disabled() {
    return this.hasAttribute('disabled');
  }
  append(...nodes) {
    for (const node of nodes) {
      if (node instanceof FakeElement && node.tagName === '#FRAGMENT') this.children.push(...node.children.splice(0));
      else if (node instanceof FakeElement) this.children.push(node);
      else this.children.push(Object.assign(new FakeElement('#text'), { textContent: String(node) }));
    }
  }
  cloneNode() {
    const copy = new FakeElement(this.tagName);
    for (const [name, value] of this.attributes) copy.attributes.set(name, value);
    Object.assign(copy, { className: this.className, textContent: this.textContent, title: this.title });
    copy.children = this.children.map((child) => child.cloneNode(true));
    return copy;
  }
  addEventListener(type, listener) {
    if (!this.listeners.has(type)) this.listeners.set(type, []);
    this.listeners.get(type).push(listener);
  }
  removeEventListener(type, listener) {
    const list = this.listeners.get(type) || [];
    if (list.includes(listener)) list.splice(list.indexOf(listener), 1);
  }
  // Calls the element's own listeners of `type` (no bubbling).
  fire(type) {
    const event = { type, target: this, stopPropagation() {}, preventDefault() {} };
    for (const listener of [...(this.listeners.get(type) || [])]) listener(event);
  }
  // Every element below this one, depth first, that `match` accepts.
  findAll(match) {
    const found = [];
    for (const child of this.children) {
      if (match(child)) found.push(child);
      found.push(...child.findAll(match));
    }
    return found;
  }
}

// Installs the fake document and window as globals; returns a function that removes them.
export function installFakeDocument() {
  const before = { document: globalThis.document, window: globalThis.window };
  globalThis.document = {
    createElement: (tag) => new FakeElement(tag),
    createElementNS: (_ns, tag) => new FakeElement(tag),
    createDocumentFragment: () => new FakeElement('#fragment'),
    documentElement: new FakeElement('html'),
  };
  globalThis.window = new FakeElement('#window');
  return () => Object.assign(globalThis, before);
}
