// A page with the window kit alone (no editor), for testing its parts in the browser.
import { build } from 'esbuild';
import { dirname, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';

const here = dirname(fileURLToPath(import.meta.url));

const ENTRY = `
import { createWindowKit } from "./common/ui/window-kit/index.js";
window.posted = [];
const kit = createWindowKit({
  win: window,
  root: document.getElementById("app"),
  sheet: document.getElementById("sheet"),
  scaleKey: "testScale",
  post: (text) => window.posted.push(text),
});
window.kit = kit;
`;

export async function kitHarnessHtml() {
  const result = await build({
    stdin: { contents: ENTRY, resolveDir: resolve(here, '../..'), loader: 'js' },
    bundle: true,
    write: false,
    format: 'iife',
    outdir: resolve(here, 'out'),
    logLevel: 'warning',
  });
  const text = (ext) =>
    result.outputFiles
      .filter((f) => f.path.endsWith(ext))
      .map((f) => f.text)
      .join('\n');
  return `<!doctype html><html><head><meta charset="utf-8"><style>${text('.css')}
body { margin: 0; } #anchor-top { position: absolute; left: 600px; top: 20px; }
#anchor-bottom { position: absolute; left: 20px; top: 560px; } #anchor-mid { position: absolute; left: 300px; top: 300px; }</style></head>
<body><div id="app"><div id="sheet" style="height: 400px"></div></div>
<button id="anchor-top">top</button><button id="anchor-bottom" data-menu-align="left">bottom</button><button id="anchor-mid">mid</button>
<script>${text('.js').replace(/<\/script/gi, '<\\/script')}</script></body></html>`;
}
