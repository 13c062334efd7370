// Writes the plug-in's factory programs as C++ source: the default song, then every drum and
// every melodic preset of the library applied to it, each as the engine document, the "ui"
// state and the parameter values the page itself sends for it. The page's own model, preset
// and glue code make them, so the host's programs and the page's presets cannot drift apart.
// Usage: node factory-programs.mjs --out FILE.cpp [--names FILE.tsv]
import { writeFile, mkdir } from 'node:fs/promises';
import { dirname, resolve } from 'node:path';
import { createModel } from './src/model/index.js';
import { choosePreset, presetsFor } from './src/presets/preset-menu.js';
import { createGlue } from './src/glue/index.js';
import { encodeText } from './common/ui/window-kit/base64.js';

export const DEFAULT_PROGRAM_NAME = 'Default';

// What the page hands the plug-in for a model: the two states and the parameter values.
function programOf(kind, group, name, model) {
  const glue = createGlue({ model, bridge: {}, log: { warn() {}, error() {} } });
  return {
    kind,
    group,
    name,
    engineDocument: glue.engineText(),
    uiDocument: glue.uiState(),
    parameterValues: glue.hostValues(),
  };
}

// The preset applied as the Presets menu applies it, on the default song switched to the
// preset's kind.
function presetProgram(key, index) {
  const model = createModel();
  model.song.kind = key === 'rings:melodic' ? 'melodic' : 'drums';
  const app = { model, toast() {}, commit() {}, render() {}, showBank() {} };
  choosePreset(app, key, index);
  const preset = presetsFor(key)[index];
  return programOf(key === 'rings:melodic' ? 'melodic' : 'drums', preset.group, preset.name, model);
}

export function factoryPrograms() {
  const programs = [programOf('default', '', DEFAULT_PROGRAM_NAME, createModel())];
  for (const key of ['rings:drums', 'rings:melodic']) {
    presetsFor(key).forEach((_, index) => programs.push(presetProgram(key, index)));
  }
  return programs;
}

// The name in plain ASCII, for formats whose wrapper drops every other character (VST3).
export function asciiName(name) {
  return name
    .normalize('NFD')
    .replace(/[\u0300-\u036f]/g, '')
    .replace(/\s*\u00b7\s*/g, ' - ')
    .replace(/[^\x20-\x7e]/g, '-');
}

// A C string literal: UTF-8 passes through, quotes, backslashes and control characters are escaped.
function cString(text) {
  let out = '"';
  for (const ch of text) {
    const code = ch.codePointAt(0);
    if (ch === '"' || ch === '\\') out += '\\' + ch;
    else if (ch === '\n') out += '\\n"\n    "';
    else if (code < 0x20 || code === 0x7f) out += '\\' + code.toString(8).padStart(3, '0');
    else out += ch;
  }
  return out + '"';
}

function cReal(value) {
  return Number.isFinite(value) ? (Number.isInteger(value) ? `${value}.0` : String(value)) : '0.0';
}

export function programSource(programs) {
  const entries = programs.map(
    (p) => `  {${cString(p.kind)}, ${cString(p.group)}, ${cString(p.name)}, ${cString(asciiName(p.name))},
    ${cString(p.engineDocument)},
    ${cString(encodeText(p.uiDocument))},
    {${p.parameterValues.map(cReal).join(', ')}}},`,
  );
  return `// Written by page/factory-programs.mjs from the page's preset library; not to be edited.
#include "FactoryPrograms.hpp"

namespace rotanova {
namespace {

const FactoryProgram kFactoryPrograms[] = {
${entries.join('\n')}
};

} // namespace

uint32_t factoryProgramCount()
{
    return sizeof kFactoryPrograms / sizeof kFactoryPrograms[0];
}

const FactoryProgram* factoryProgram(uint32_t index)
{
    return index < factoryProgramCount() ? &kFactoryPrograms[index] : nullptr;
}

} // namespace rotanova
`;
}

const isMain = process.argv[1] && resolve(process.argv[1]) === resolve(new URL(import.meta.url).pathname);
if (isMain) {
  const argument = (name) => {
    const at = process.argv.indexOf(name);
    return at > 0 ? process.argv[at + 1] : null;
  };
  const out = argument('--out');
  if (!out) {
    console.error('factory-programs.mjs: --out FILE.cpp is needed');
    process.exit(2);
  }
  const programs = factoryPrograms();
  await mkdir(dirname(resolve(out)), { recursive: true });
  await writeFile(out, programSource(programs));
  const names = argument('--names');
  if (names) {
    await writeFile(names, programs.map((p, i) => `${i}\t${p.kind}\t${p.group}\t${p.name}\n`).join(''));
  }
}
