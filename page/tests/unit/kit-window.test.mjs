import { describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { placeMenu } from '../../common/ui/window-kit/menu.js';
import { defaultScale, effectiveScale, zoomFor } from '../../common/ui/window-kit/zoom.js';
import { decodeText, encodeText } from '../../common/ui/window-kit/base64.js';
import { createStorage } from '../../common/ui/window-kit/storage.js';
import { isNewer, loadVersions, productEntry } from '../../plugin-updates/versions.js';

describe('menu placement', () => {
  const win = { windowWidth: 800, windowHeight: 600 };
  const anchor = (left, top, width = 60, height = 30) => ({ left, top, right: left + width, bottom: top + height });
  const cases = [
    {
      name: 'below, right-aligned',
      anchor: anchor(300, 100),
      width: 150,
      height: 200,
      want: { left: 210, top: 134, maxHeight: 584 },
    },
    {
      name: 'left-aligned on request',
      anchor: anchor(300, 100),
      width: 150,
      height: 200,
      alignLeft: true,
      want: { left: 300, top: 134, maxHeight: 584 },
    },
    {
      name: 'above when below does not fit',
      anchor: anchor(300, 450),
      width: 150,
      height: 200,
      want: { left: 210, top: 246, maxHeight: 584 },
    },
    {
      name: 'pushed up against the bottom margin when neither fits',
      anchor: anchor(300, 150),
      width: 150,
      height: 500,
      want: { left: 210, top: 92, maxHeight: 584 },
    },
    {
      name: 'taller than the window: capped and scrolled',
      anchor: anchor(300, 150),
      width: 150,
      height: 900,
      want: { left: 210, top: 8, maxHeight: 584 },
    },
    {
      name: 'kept inside the left margin',
      anchor: anchor(0, 100, 40),
      width: 150,
      height: 100,
      want: { left: 8, top: 134, maxHeight: 584 },
    },
    {
      name: 'kept inside the right margin',
      anchor: anchor(760, 100, 40),
      width: 150,
      height: 100,
      alignLeft: true,
      want: { left: 642, top: 134, maxHeight: 584 },
    },
  ];
  for (const c of cases) {
    test(c.name, () => {
      assert.deepEqual(
        placeMenu({ ...win, anchor: c.anchor, width: c.width, height: c.height, alignLeft: c.alignLeft }),
        c.want,
      );
    });
  }
});

describe('zoom and scale', () => {
  test('the zoom fits the designed width and the content height into the window', () => {
    assert.equal(zoomFor(1250, 1000, 1000, 800), 1.25);
    assert.equal(zoomFor(1000, 400, 1000, 800), 0.5);
  });

  test('default scale: the screen limits it, between 0.45 and 1', () => {
    const cases = [
      [{ width: 2560, height: 1600 }, 800, 1],
      [{ width: 1366, height: 768 }, 800, 0.816],
      [{ width: 800, height: 600 }, 800, 0.6375],
      [{ width: 400, height: 300 }, 800, 0.45],
    ];
    for (const [screen, height, want] of cases)
      assert.ok(Math.abs(defaultScale(screen, 1000, height) - want) < 1e-9, JSON.stringify(screen));
  });

  test("effective scale: the user's scale within 90 % of the screen height, never below 0.45", () => {
    assert.equal(effectiveScale(1.25, { height: 1600 }, 800), 1.25);
    assert.equal(effectiveScale(1.25, { height: 1000 }, 1000), 0.9);
    assert.equal(effectiveScale(0.2, { height: 1000 }, 800), 0.45);
  });
});

describe('text across the page boundary', () => {
  test('UTF-8 base64 both ways', () => {
    for (const text of ['', 'a', 'Grüße · ✓', 'x'.repeat(100000)]) assert.equal(decodeText(encodeText(text)), text);
    assert.equal(encodeText('Grüße'), Buffer.from('Grüße').toString('base64'));
  });

  test('values that are not base64 or not UTF-8 are refused', () => {
    assert.throws(() => decodeText('%%%'));
    assert.throws(() => decodeText(Buffer.from([0xc3, 0x28]).toString('base64')));
  });

  test('storage lines: key, tab, base64 value; broken lines are skipped', () => {
    const posted = [];
    const storage = createStorage((m) => posted.push(m));
    storage.load(`a\t${encodeText('1')}\r\n\tb\nc\n\nd\t###\ne\t${encodeText('x=y|z')}`);
    assert.deepEqual(
      [storage.getItem('a'), storage.getItem('d'), storage.getItem('e'), storage.length],
      ['1', null, 'x=y|z', 2],
    );
    assert.deepEqual(posted, [], 'taking over stored values writes nothing back');
  });
});

describe('versions', () => {
  const cases = [
    ['0.2.10', '0.2.1', true],
    ['0.2.1', '0.2.10', false],
    ['1.0', '1.0.0', false],
    ['1.0.0', '1.0', false],
    ['1.0.0.5', '1.0.0', false],
    ['0.3', '0.2.9', true],
    ['2', '10', false],
  ];
  for (const [a, b, newer] of cases)
    test(`${a} ${newer ? 'is' : 'is not'} newer than ${b}`, () => assert.equal(isNewer(a, b), newer));

  test("the product's entry is taken from the list; anything else counts as no list", () => {
    const list = {
      rotanova: { name: 'Rotanova', versions: [{ version: '0.3.0', date: '2027-01-02', note: 'n' }] },
      other: {},
    };
    assert.equal(productEntry(list, 'rotanova').versions[0].version, '0.3.0');
    for (const bad of [
      null,
      [],
      'x',
      { rotanova: {} },
      { rotanova: { versions: [] } },
      { rotanova: { versions: [{ version: 3 }] } },
    ]) {
      assert.equal(productEntry(bad, 'rotanova'), null, JSON.stringify(bad));
    }
  });

  test('the list is fetched from the site without cache; failures give no list', async () => {
    const calls = [];
    const ok = async (url, init) => {
      calls.push([url, init]);
      return { ok: true, json: async () => ({ rotanova: { name: 'Rotanova', versions: [{ version: '0.2.1' }] } }) };
    };
    assert.equal((await loadVersions(ok, 'https://maker.example/sub/', 'rotanova')).name, 'Rotanova');
    assert.deepEqual(calls, [['https://maker.example/sub/plugins/versions.json', { cache: 'no-store' }]]);
    const failing = [
      async () => ({ ok: false, json: async () => ({}) }),
      async () => {
        throw new TypeError('offline');
      },
      async () => ({ ok: true, json: async () => JSON.parse('<html>') }),
    ];
    for (const fetchFn of failing)
      assert.equal(await loadVersions(fetchFn, 'https://maker.example/', 'rotanova'), null);
  });
});
