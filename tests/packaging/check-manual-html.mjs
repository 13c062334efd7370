// Opens each given manual (an HTML file taken out of a release file) in Debian's Chromium and
// checks that it shows every picture: the page holds as many images as the manual names, each
// one loaded and decoded, and nothing is fetched from anywhere but the file itself.
// Usage: node check-manual-html.mjs PICTURE-COUNT FILE.html ...
import { resolve } from 'node:path';
import { pathToFileURL } from 'node:url';
import { launchChromium } from '../../page/tests/support/browser.mjs';

const [count, ...files] = process.argv.slice(2);
const expected = Number(count);
if (!Number.isInteger(expected) || expected < 1 || files.length === 0) {
  console.error('usage: check-manual-html.mjs PICTURE-COUNT FILE.html ...');
  process.exit(2);
}

const browser = await launchChromium();
let failures = 0;
const fail = (text) => {
  console.log(`FAIL: ${text}`);
  failures++;
};
try {
  for (const file of files) {
    const context = await browser.newContext();
    const page = await context.newPage();
    const fetched = [];
    await page.route('**/*', (route) => {
      const url = route.request().url();
      if (url === pathToFileURL(resolve(file)).href) return route.continue();
      fetched.push(url.slice(0, 80));
      return route.abort();
    });
    const errors = [];
    page.on('pageerror', (error) => errors.push(String(error)));
    await page.goto(pathToFileURL(resolve(file)).href, { waitUntil: 'load' });
    const images = await page.evaluate(async () => {
      const all = [...document.images];
      await Promise.all(all.map((img) => img.decode().catch(() => {})));
      return all.map((img) => ({
        alt: img.alt,
        loaded: img.complete && img.naturalWidth > 0 && img.naturalHeight > 0,
        inline: img.currentSrc.startsWith('data:image/'),
      }));
    });
    const title = await page.title();
    if (!/^Rotanova/.test(title)) fail(`${file}: the page's title is "${title}"`);
    if (images.length !== expected) fail(`${file}: ${images.length} images shown, the manual names ${expected}`);
    for (const image of images) {
      if (!image.loaded) fail(`${file}: the image "${image.alt}" is broken`);
      if (!image.inline) fail(`${file}: the image "${image.alt}" is not inside the file`);
    }
    if (fetched.length) fail(`${file}: it asks for ${fetched.join(', ')}`);
    if (errors.length) fail(`${file}: ${errors.join('; ')}`);
    if (!failures) console.log(`${file}: ${images.length} images, all shown`);
    await context.close();
  }
} finally {
  await browser.close();
}
process.exit(failures ? 1 : 0);
