// The ring card's Channel, Sends and Rest in Chromium against the bundled page: what they offer,
// what they write into the engine document, the ring list's badge and the drawing's mark.
import test from 'node:test';
import assert from 'node:assert/strict';
import { editorPages, engineDoc, ringLines, item } from './editor-support.mjs';

const open = editorPages();

test('Channel, Sends and Rest set where the selected ring plays', async () => {
  const { page } = await open();
  await page.locator('.controls-toggle').click();
  const channel = page.locator('.card select.ring-output-channel');
  const sends = page.locator('.card select.ring-output-cc');
  const rest = page.locator('.card select.ring-output-ccRest');
  const badge = page.locator('.ring-row[data-ring="0"] .ring-badge');
  const band = page.locator('.ring-drawing g.ring-band[data-ring="0"]');

  const texts = (select) => select.locator('option').allTextContents();
  const channels = await texts(channel);
  assert.deepEqual([channels.length, channels[0], channels[1], channels[16]], [17, 'Song', '1', '16']);
  const controllers = await texts(sends);
  assert.equal(controllers.length, 121, 'notes and controllers 0 to 119');
  assert.deepEqual(
    [controllers[0], controllers[1], controllers[2], controllers[120]],
    ['Notes', '0', '1 Modulation', '119'],
  );
  for (const name of ['7 Volume', '10 Pan', '11 Expression', '71 Resonance', '74 Cutoff'])
    assert.ok(controllers.includes(name), name);
  assert.equal(await rest.count(), 0, 'a note ring has no rest');
  assert.equal(await badge.count(), 0, "no badge for notes on the song's channel");

  await channel.selectOption('10');
  let ring = ringLines(await engineDoc(page, { ring: 0, items: { channel: 10 } }))[0];
  assert.equal(item(ring, 'channel'), '10');
  assert.equal(item(ring, 'cc'), undefined);
  assert.equal(await badge.innerText(), 'Ch 10');

  await sends.selectOption('74');
  assert.deepEqual(await texts(rest).then((t) => [t.length, t[0], t[1], t[128]]), [129, 'None', '0', '127']);
  await rest.selectOption('0');
  ring = ringLines(await engineDoc(page, { ring: 0, items: { channel: 10, cc: 74, ccRest: 0 } }))[0];
  assert.deepEqual([item(ring, 'channel'), item(ring, 'cc'), item(ring, 'ccRest')], ['10', '74', '0']);
  assert.equal(await badge.innerText(), 'Ch 10 · CC 74');
  assert.match(await band.getAttribute('class'), /\bcc\b/, 'the drawing marks a controller ring');
  assert.equal(await page.locator('.ring-drawing g.ring-band.cc').count(), 1);

  // Back to notes on the song's channel: the document holds none of the items again.
  await sends.selectOption('-1');
  await channel.selectOption('0');
  await page.waitForFunction(() => {
    const line = window.__fakeNative
      .engineDocuments()
      .at(-1)
      .split('\n')
      .find((l) => l.startsWith('ring '));
    return !/ (channel|cc|ccRest)=/.test(line);
  });
  assert.equal(await rest.count(), 0);
  assert.equal(await badge.count(), 0);
  assert.doesNotMatch(await band.getAttribute('class'), /\bcc\b/);
  await page.context().close();
});
