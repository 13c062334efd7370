// The plug-in's own generator, compiled to WebAssembly (plugin/GeneratorModuleExports.cpp) and
// embedded in the page: the page writes an engine document, the module reads it with the
// plug-in's reader and answers with the plug-in's rules (which steps a ring hits, how loud, how
// long the cycle runs, which notes a melody picks), so what the editor draws and the clip writer
// writes is what the plug-in plays. The bundle defines __ROTANOVA_GENERATOR_WASM__ (build.mjs);
// under Node, tests/support/generator-wasm.mjs sets it as a global.

let instance = null;
let standIn = null;
let loading = null;
let documentText = null;
let random = Math.random;

const imports = { env: { draw: () => random() } };

function moduleBytes() {
  // eslint-disable-next-line no-undef
  const text = typeof __ROTANOVA_GENERATOR_WASM__ === 'string' ? __ROTANOVA_GENERATOR_WASM__ : '';
  if (text === '') throw new Error('The generator module is missing (see tests/support/generator-wasm.mjs)');
  const binary = atob(text);
  const bytes = new Uint8Array(binary.length);
  for (let i = 0; i < binary.length; i++) bytes[i] = binary.charCodeAt(i);
  return bytes;
}

function started(created) {
  instance ??= created;
  if (instance === created) instance.exports._initialize();
  return instance.exports;
}

// Instantiates the module once. The page awaits this before its first draw: a browser may refuse
// to compile a module of this size synchronously on its main thread.
export function loadGenerator() {
  if (instance) return Promise.resolve(instance.exports);
  loading ??= WebAssembly.instantiate(moduleBytes(), imports).then((result) => started(result.instance));
  return loading;
}

// The module's exports; instantiated here, synchronously, when nothing loaded it before (Node).
export function generator() {
  if (standIn) return standIn;
  if (instance) return instance.exports;
  return started(new WebAssembly.Instance(new WebAssembly.Module(moduleBytes()), imports));
}

// The module with `text` read as its state (read again only when the text changed).
export function generatorReading(text) {
  const exports = generator();
  if (text === documentText) {
    // The same text object from here on: the next comparison is one of identity.
    documentText = text;
    return exports;
  }
  documentText = null;
  const at = exports.textBuffer(text.length);
  // The page's documents are ASCII.
  const bytes = new Uint8Array(exports.memory.buffer, at, text.length);
  for (let i = 0; i < text.length; i++) bytes[i] = text.charCodeAt(i);
  exports.readDocument(text.length);
  documentText = text;
  return exports;
}

// `ask()`'s answer, with the module's draws taken from `source` (a function of reals in [0, 1)).
export function drawingFrom(source, ask) {
  const before = random;
  random = source;
  try {
    return ask();
  } finally {
    random = before;
  }
}

// For tests: `exports` answers in place of the module (null: the module again).
export function answerWith(exports) {
  standIn = exports;
  documentText = null;
}
