// The version button and its dialogs on the bundled page, with the versions list served or not.
import { describe, test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { launchBrowser, openReadyPage } from '../support/browser.mjs';

const SITE = 'https://halvorn-sound.example/';

let browser;
before(async () => {
  browser = await launchBrowser();
});
after(async () => {
  await browser?.close();
});

const open = (versions) => openReadyPage(browser, { versions });

const list = (...versions) => ({ rotanova: { name: 'Rotanova', versions } });
// The plug-in handles "plugin" messages on its next idle tick.
const opens = async (page) => {
  await page.waitForTimeout(100);
  return page.evaluate(() => window.__fakeNative.opens);
};
const dialog = (page) => page.locator('.wk-dialog');

describe('version button', () => {
  test('without the versions list it keeps its plain label and offers the product page', async () => {
    for (const versions of [503, 404, 'not json']) {
      const { page, context, pageErrors, versionRequests } = await open(versions);
      assert.equal(versionRequests[0].url, `${SITE}plugins/versions.json`);
      const button = page.locator('.action-bar .pu-version');
      assert.equal(await button.count(), 1);
      assert.equal(await button.innerText(), 'v0.2.1');
      assert.equal(await button.getAttribute('title'), 'Rotanova 0.2.1. Click for updates and older versions.');
      await button.click();
      assert.equal(await dialog(page).locator('h2').innerText(), 'Rotanova 0.2.1');
      assert.equal(
        await dialog(page).locator('p').innerText(),
        'Could not load the list of Rotanova versions. Check your internet connection, or find them on the Rotanova page.',
      );
      await dialog(page).getByRole('button', { name: 'Open the page' }).click();
      assert.deepEqual(await opens(page), [`${SITE}plugins/rotanova/`]);
      assert.equal(await dialog(page).count(), 0);
      assert.deepEqual(pageErrors, []);
      await context.close();
    }
  });

  test('a newer version turns the button into an update and downloads the chosen version', async () => {
    const { page, context } = await open(
      list(
        { version: '0.2.10', date: '2026-11-02', note: 'Steadier playhead' },
        { version: '0.2.1', date: '2026-09-14', note: 'First release' },
      ),
    );
    const button = page.locator('.pu-version');
    assert.equal(await button.innerText(), '\u2b06 0.2.10');
    assert.equal(await button.getAttribute('title'), 'You have Rotanova 0.2.1. Update to 0.2.10: Steadier playhead');
    assert.match(await button.getAttribute('class'), /pu-update/);
    await button.click();
    assert.equal(await dialog(page).locator('h2').innerText(), 'Rotanova versions');
    assert.equal(
      await dialog(page).locator('p').innerText(),
      'You have 0.2.1. Rotanova 0.2.10 is out. Pick a version and download it.',
    );
    const choices = dialog(page).locator('.pu-choice');
    assert.deepEqual(
      await choices.allInnerTexts(),
      ['0.2.10 (newest)\n2 Nov 2026: Steadier playhead', '0.2.1 (installed)\n14 Sept 2026: First release'].map((t) =>
        t.replace('Sept', septemberShort()),
      ),
    );
    assert.equal(await dialog(page).locator('input[name="Versions"]').first().isChecked(), true);
    assert.equal(await dialog(page).locator('[role="radiogroup"]').getAttribute('aria-label'), 'Versions');
    assert.equal(
      await page.evaluate(() => document.activeElement.textContent),
      'Download',
      'the first button has the focus',
    );
    await dialog(page).getByRole('button', { name: 'Download' }).click();
    assert.deepEqual(await opens(page), [`${SITE}plugins/rotanova/download/versions/Rotanova-0.2.10-Windows.zip`]);
    assert.equal(await dialog(page).locator('h2').innerText(), 'Installing Rotanova 0.2.10');
    assert.match(
      await dialog(page).locator('p').innerText(),
      /^Your browser downloads Rotanova-0\.2\.10-Windows\.zip\. Save your project .* replace your Rotanova\.vst3 folder .*\(usually C:\\Program Files\\Common Files\\VST3\)\. Then open your DAW again\.$/,
    );
    await dialog(page).getByRole('button', { name: 'OK' }).click();
    assert.equal(await dialog(page).count(), 0);
    await context.close();
  });

  test('when the running version is the newest nothing is preselected, and Download asks for a choice', async () => {
    const { page, context } = await open(
      list(
        { version: '0.2.1', date: '2026-09-14', note: 'First release' },
        { version: '0.2.0', date: '2026-08-01', note: 'Beta' },
      ),
    );
    const button = page.locator('.pu-version');
    assert.equal(await button.innerText(), 'v0.2.1');
    await button.click();
    assert.equal(
      await dialog(page).locator('p').innerText(),
      'You have 0.2.1, the newest. If an update causes trouble, pick an older one here.',
    );
    assert.match(await dialog(page).locator('.pu-choice').first().innerText(), /^0\.2\.1 \(newest, installed\)/);
    assert.equal(await dialog(page).locator('input[name="Versions"]:checked').count(), 0);
    await dialog(page).getByRole('button', { name: 'Download' }).click();
    assert.equal(await page.locator('.wk-toast').textContent(), 'Pick a version first.');
    assert.match(await page.locator('.wk-toast').getAttribute('class'), /wk-show/);
    assert.deepEqual(await opens(page), []);
    await button.click();
    await dialog(page).locator('.pu-choice').nth(1).click();
    await dialog(page).getByRole('button', { name: 'Download' }).click();
    assert.deepEqual(await opens(page), [`${SITE}plugins/rotanova/download/versions/Rotanova-0.2.0-Windows.zip`]);
    await page.keyboard.press('Escape');
    assert.equal(await dialog(page).count(), 0);
    await context.close();
  });

  test('the download and how to install it follow the system the native side names', async () => {
    const cases = [
      {
        platform: 'linux',
        file: 'Rotanova-0.2.10-Linux-x86_64.tar.gz',
        text: 'Your browser downloads Rotanova-0.2.10-Linux-x86_64.tar.gz. Save your project and close your DAW, unpack the archive and run its install.sh (or install the Debian package rotanova_0.2.10_amd64.deb instead). Then open your DAW again.',
      },
      {
        platform: 'windows',
        file: 'Rotanova-0.2.10-Windows.zip',
        text: 'Your browser downloads Rotanova-0.2.10-Windows.zip. Save your project and close your DAW, unpack the zip and replace your Rotanova.vst3 folder with the new one (usually C:\\Program Files\\Common Files\\VST3). Then open your DAW again.',
      },
      { platform: null, file: 'Rotanova-0.2.10-Windows.zip' },
    ];
    for (const c of cases) {
      const initScripts = c.platform ? [`window.rotanovaPlatform = '${c.platform}';`] : [];
      const { page, context } = await openReadyPage(browser, {
        versions: list({ version: '0.2.10', date: '2026-11-02', note: 'Steadier playhead' }),
        initScripts,
      });
      await page.locator('.pu-version').click();
      await dialog(page).getByRole('button', { name: 'Download' }).click();
      assert.deepEqual(await opens(page), [`${SITE}plugins/rotanova/download/versions/${c.file}`], String(c.platform));
      assert.equal(await dialog(page).locator('h2').innerText(), 'Installing Rotanova 0.2.10');
      if (c.text) assert.equal(await dialog(page).locator('p').innerText(), c.text, c.platform);
      await context.close();
    }
  });
});

// Chromium's British short name of September.
function septemberShort() {
  return new Date(2026, 8, 14, 12).toLocaleDateString('en-GB', { month: 'short' });
}
