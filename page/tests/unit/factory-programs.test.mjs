import { test } from 'node:test';
import assert from 'node:assert/strict';
import { asciiName, factoryPrograms, programSource, DEFAULT_PROGRAM_NAME } from '../../factory-programs.mjs';
import { createModel } from '../../src/model/index.js';
import { createGlue } from '../../src/glue/index.js';
import { DRUM_PRESETS, MELODIC_PRESETS } from '../../src/presets/apply-presets.js';

const programs = factoryPrograms();
const glueFor = (model) => createGlue({ model, bridge: {}, log: { warn() {}, error() {} } });

test('the programs are the default song, then every drum and every melodic preset by name', () => {
  assert.deepEqual(
    programs.map((p) => p.name),
    [DEFAULT_PROGRAM_NAME, ...DRUM_PRESETS.map((p) => p.name), ...MELODIC_PRESETS.map((p) => p.name)],
  );
  assert.deepEqual(new Set(programs.map((p) => p.kind)), new Set(['default', 'drums', 'melodic']));
});

// The page that receives a program's "ui" state must end up sending the plug-in the very
// engine document the program plays, and the same settings back.
test("a page restoring a program's settings writes the program's engine document", () => {
  for (const program of programs) {
    const model = createModel();
    const glue = glueFor(model);
    assert.equal(glue.restore(program.uiDocument), true, program.name);
    assert.equal(glue.engineText(), program.engineDocument, program.name);
    assert.equal(glue.uiState(), program.uiDocument, program.name);
    assert.deepEqual(glue.hostValues(), program.parameterValues, program.name);
  }
});

test('a preset program remembers its preset, so the Presets button names it', () => {
  const hook = programs.find((p) => p.name === 'Hook');
  assert.deepEqual(JSON.parse(hook.uiDocument).presetAt, { 'rings:melodic': MELODIC_PRESETS.length - 1 });
  assert.equal(JSON.parse(hook.uiDocument).song.kind, 'melodic');
  const four = programs.find((p) => p.name === 'Four on the Floor');
  assert.deepEqual(JSON.parse(four.uiDocument).presetAt, { 'rings:drums': 0 });
  assert.match(four.engineDocument, /^ring note=36 hits=16 steps=64 /m);
});

test('names keep to ASCII where a format needs it', () => {
  assert.equal(asciiName('Tresillo · Clave'), 'Tresillo - Clave');
  assert.equal(asciiName('Bembé'), 'Bembe');
  assert.equal(asciiName('Four on the Floor'), 'Four on the Floor');
  for (const program of programs) assert.match(asciiName(program.name), /^[\x20-\x7e]+$/);
});

test('the C++ source escapes what a string literal cannot hold', () => {
  const source = programSource([
    {
      kind: 'drums',
      group: 'A "B"',
      name: 'Tresillo · Clave\\',
      engineDocument: 'x\ny',
      uiDocument: '{}',
      parameterValues: [0.6, 1, NaN],
    },
  ]);
  assert.match(source, /"A \\"B\\"", "Tresillo · Clave\\\\"/);
  assert.match(source, /"x\\n"\n {4}"y"/);
  assert.match(source, /\{0\.6, 1\.0, 0\.0\}/);
});
