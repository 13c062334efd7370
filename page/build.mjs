// Bundles the editor page into one self-contained HTML document: index.html with the
// stylesheet and the single script inlined. Usage: node build.mjs [--out FILE] [--generator FILE]
// Build settings come from the environment: ROTANOVA_MAKER_SITE (the maker's web address,
// ending in "/") and ROTANOVA_VERSION. The generator module comes from --generator FILE (or
// ROTANOVA_GENERATOR_WASM; ../build/page/generator.wasm when neither is given).
import { build } from 'esbuild';
import { mkdir, readFile, writeFile } from 'node:fs/promises';
import { dirname, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';

const here = dirname(fileURLToPath(import.meta.url));
const pkg = JSON.parse(await readFile(resolve(here, 'package.json'), 'utf8'));

const argument = (name) => {
  const at = process.argv.indexOf(name);
  return at > 0 ? process.argv[at + 1] : undefined;
};
// The generator module (WebAssembly, built by the CMake build), embedded as base64.
const generatorFile = resolve(
  argument('--generator') || process.env.ROTANOVA_GENERATOR_WASM || resolve(here, '../build/page/generator.wasm'),
);
let generator;
try {
  generator = await readFile(generatorFile);
} catch {
  console.error(`build.mjs: no generator module at ${generatorFile}: build the target rotanova-generator-wasm and`);
  console.error('name its file with --generator or ROTANOVA_GENERATOR_WASM');
  process.exit(2);
}

const outIndex = process.argv.indexOf('--out');
const outFile = resolve(outIndex > 0 ? process.argv[outIndex + 1] : resolve(here, 'dist/rotanova.html'));
const makerSite = process.env.ROTANOVA_MAKER_SITE || 'https://halvorn-sound.example/';
const version = process.env.ROTANOVA_VERSION || pkg.version;

if (!/^https:\/\/.+\/$/.test(makerSite)) {
  console.error(`build.mjs: the maker's site address must be an https address ending in "/": ${makerSite}`);
  process.exit(2);
}

const result = await build({
  entryPoints: [resolve(here, 'src/main.js')],
  bundle: true,
  write: false,
  format: 'iife',
  target: ['chrome110'],
  outdir: resolve(here, 'dist/bundle'),
  charset: 'utf8',
  legalComments: 'none',
  // Every opening of the editor hands the page to the web engine afresh: minified it is about half the size.
  minify: true,
  logLevel: 'warning',
  define: {
    __ROTANOVA_MAKER_SITE__: JSON.stringify(makerSite),
    __ROTANOVA_VERSION__: JSON.stringify(version),
    __ROTANOVA_GENERATOR_WASM__: JSON.stringify(generator.toString('base64')),
  },
});

const output = (ext) =>
  result.outputFiles
    .filter((file) => file.path.endsWith(ext))
    .map((file) => file.text)
    .join('\n');

// Inline text must not close its own element early.
const script = output('.js').replace(/<\/(script)/gi, '<\\/$1');
const style = output('.css').replace(/<\/(style)/gi, '<\\/$1');

const template = await readFile(resolve(here, 'index.html'), 'utf8');
const parts = template.split(/<!-- (style|script) -->/);
if (parts.length !== 5 || parts[1] !== 'style' || parts[3] !== 'script') {
  console.error('build.mjs: index.html needs the markers <!-- style --> and then <!-- script -->');
  process.exit(2);
}
const html = parts[0] + `<style>\n${style}</style>` + parts[2] + `<script>\n${script}</script>` + parts[4];

await mkdir(dirname(outFile), { recursive: true });
await writeFile(outFile, html);
console.log(`build.mjs: wrote ${outFile} (${html.length} bytes)`);
