// Puts the Melody tab, the Presets stepper and the clip button into the editor's
// frame, and answers the native side's "windowSaved". Called once at start-up with
// what the page has of the plug-in: `post` (its "plugin" messages), the window
// kit's `registerEvent` and `toast`.
import { sections } from '../editor/sections.js';
import { renderMelodyTab } from '../melody/melody-tab.js';
import { renderPresetControls } from './preset-controls.js';
import { renderClipButton } from '../clip-writer/clip-button.js';
import { windowSavedHandler } from '../clip-writer/export-clip.js';

// The editor (`ed`, see editor/index.js) as the sections use it.
export function sectionApp(ed, page) {
  return {
    get model() {
      return ed.model;
    },
    commit: () => ed.commit(),
    render: () => ed.render(),
    get dragging() {
      return ed.dragging;
    },
    set dragging(on) {
      ed.dragging = on;
    },
    toast: (text) => (ed.env && ed.env.toast ? ed.env.toast(text) : page.toast?.(text)),
    popupMenu: (anchor, items) => ed.env?.popupMenu?.(anchor, items),
    showBank: (bank) => {
      ed.shownBank = bank;
    },
    post: (text) => page.post?.(text),
  };
}

export function installPageSections(page = {}) {
  sections.renderMelodyTab = (container, ed) => renderMelodyTab(container, sectionApp(ed, page));
  sections.renderPresetControls = (slot, ed) => renderPresetControls(slot, sectionApp(ed, page));
  sections.renderClipButton = (slot, ed) => renderClipButton(slot, sectionApp(ed, page));
  if (page.registerEvent && page.toast) page.registerEvent('windowSaved', windowSavedHandler(page.toast));
}
