// Gives Node the generator module the page embeds: the file the build wrote (CTest names it in
// ROTANOVA_GENERATOR_WASM; else the README's build folder), as the same base64 text the bundle
// holds. Loaded before the tests with `node --import`.
import { readFileSync } from 'node:fs';
import { dirname, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';

const here = dirname(fileURLToPath(import.meta.url));
const file = process.env.ROTANOVA_GENERATOR_WASM || resolve(here, '../../../build/page/generator.wasm');
globalThis.__ROTANOVA_GENERATOR_WASM__ = readFileSync(file).toString('base64');
