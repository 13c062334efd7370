// The version button of every action bar, and the dialog that offers updates and older versions.
import { downloadFor } from './downloads.js';
import { formatReleaseDate, isNewer, loadVersions } from './versions.js';
import './plugin-updates.css';

export { isNewer, formatReleaseDate, productEntry, loadVersions } from './versions.js';
export { downloadFor } from './downloads.js';

// `platform()` names the system the plug-in runs on (see downloads.js).
export function createVersionButtons({
  kit,
  doc,
  displayName,
  version,
  productId,
  site,
  fetchFn,
  platform = () => undefined,
}) {
  const buttons = [];
  let entry = null;
  const pageUrl = () => new URL(`plugins/${productId}/`, site).href;
  const newest = () => entry?.versions[0] ?? null;
  const hasUpdate = () => Boolean(newest() && isNewer(newest().version, version));

  function dress(button) {
    if (hasUpdate()) {
      const latest = newest();
      button.textContent = '\u2b06 ' + latest.version;
      button.title = `You have ${displayName} ${version}. Update to ${latest.version}: ${latest.note}`;
      button.classList.add('pu-update');
    } else {
      button.textContent = 'v' + version;
      button.title = `${displayName} ${version}. Click for updates and older versions.`;
      button.classList.remove('pu-update');
    }
  }

  function attach(actionBar) {
    const button = doc.createElement('button');
    button.type = 'button';
    button.className = 'pu-version';
    button.addEventListener('click', () => openDialog());
    dress(button);
    buttons.push(button);
    actionBar.insertBefore(button, actionBar.firstChild);
  }

  async function openDialog() {
    if (!entry) {
      const answer = await kit.askDialog({
        title: `${displayName} ${version}`,
        text: `Could not load the list of ${displayName} versions. Check your internet connection, or find them on the ${displayName} page.`,
        buttons: ['Open the page', 'Close'],
      });
      if (answer.button === 0) kit.openLink(pageUrl());
      return;
    }
    const latest = newest();
    const update = hasUpdate();
    let choice = update ? latest.version : null;
    const answer = await kit.askDialog({
      title: `${displayName} versions`,
      text: update
        ? `You have ${version}. ${displayName} ${latest.version} is out. Pick a version and download it.`
        : `You have ${version}, the newest. If an update causes trouble, pick an older one here.`,
      buttons: ['Download', 'Close'],
      build(box) {
        const group = doc.createElement('div');
        group.className = 'pu-versions';
        group.setAttribute('role', 'radiogroup');
        group.setAttribute('aria-label', 'Versions');
        entry.versions.forEach((v, index) => {
          const label = doc.createElement('label');
          label.className = 'pu-choice';
          const radio = doc.createElement('input');
          radio.type = 'radio';
          radio.name = 'Versions';
          radio.value = v.version;
          radio.checked = v.version === choice;
          radio.addEventListener('change', () => {
            if (radio.checked) choice = v.version;
          });
          const text = doc.createElement('span');
          const bold = doc.createElement('b');
          bold.textContent = v.version;
          text.appendChild(bold);
          const marks = [];
          if (index === 0) marks.push('newest');
          if (v.version === version) marks.push('installed');
          if (marks.length) text.appendChild(doc.createTextNode(` (${marks.join(', ')})`));
          const detail = doc.createElement('small');
          detail.textContent = `${formatReleaseDate(v.date)}: ${v.note}`;
          text.appendChild(detail);
          label.append(radio, text);
          group.appendChild(label);
        });
        box.appendChild(group);
      },
    });
    if (answer.button !== 0) return;
    if (!choice) {
      kit.showToast('Pick a version first.');
      return;
    }
    const download = downloadFor(platform(), { displayName, listName: entry.name, productId, version: choice });
    kit.openLink(new URL(`plugins/${productId}/download/versions/${download.file}`, site).href);
    await kit.askDialog({ title: download.title, text: download.text, buttons: ['OK'] });
  }

  return {
    attach,
    openDialog,
    async load() {
      entry = await loadVersions(fetchFn, site, productId);
      buttons.forEach(dress);
    },
  };
}
