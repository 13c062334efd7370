// What the editor keeps between renders (the view state) and the operations every part of the
// panel uses. The Melody tab, the preset controls and the clip button get this object too: for
// them it is the editor (model, commit, render, dragging, toast, popupMenu, showBank, post).
import { UndoHistory } from './undo.js';

export const CONTROLS_OPEN_KEY = 'kestroveEuclidMore';

// `context`: model, glue, kit and post (see main.js); `render` rebuilds the panel.
export function createEditorState({ model, glue, kit, post }, { render }) {
  const storage = kit.storage;

  function readControlsOpen() {
    try {
      return storage.getItem(CONTROLS_OPEN_KEY) === '1';
    } catch {
      return false;
    }
  }

  const ed = {
    model,
    glue,
    preview: glue.euclidPreview,
    dragging: false,
    controlsOpen: readControlsOpen(),
    histories: { drums: new UndoHistory(), melodic: new UndoHistory() },
    pen: false,
    penLength: 16,
    shownBank: 0,
    // The Rings tab's drawing and its kept elements (rings-tab.js).
    drawing: null,
    ringsTab: null,
    // The step the playhead last showed, the ring set and layout of the last render, and the beat
    // and bank buttons the playhead marks.
    lastStep: null,
    shownRingSet: null,
    layout: null,
    beatButtons: [],
    bankButtons: [],
    rendering: false,

    get song() {
      return model.song;
    },
    get kind() {
      return model.song.kind === 'melodic' ? 'melodic' : 'drums';
    },
    get view() {
      return model.view === 'melody' ? 'melody' : 'rings';
    },
    set view(v) {
      model.view = v === 'melody' ? 'melody' : 'rings';
    },
    // Length recording lives in the glue: stopping the preview ends it there.
    get recordingOn() {
      return Boolean(glue.state.recording);
    },
    set recordingOn(on) {
      glue.setRecording(Boolean(on));
    },

    pattern: () => glue.activePattern(),
    euclid: () => glue.euclid(),
    history: () => ed.histories[ed.kind],
    previewRunning: () => Boolean(ed.preview.running),
    render,

    // After an edit: one undo entry when the ring set changed, and the change notice for the glue.
    commit() {
      if (ed.dragging) return;
      ed.history().record(ed.euclid());
      glue.scheduleSync();
    },
    edit(fn) {
      fn(ed.euclid());
      ed.commit();
      render();
    },
    audition: (note) => glue.auditionNote(note),
    select(index) {
      const ringSet = ed.euclid();
      if (index < 0 || index >= ringSet.rings.length) return;
      ringSet.selected = index;
      ed.audition(ringSet.rings[index].note);
      ed.commit();
      render();
    },
    undoRedo(back) {
      const restored = ed.history().step(ed.euclid(), back);
      if (!restored) return;
      ed.pattern().euclid = restored;
      glue.scheduleSync();
      render();
    },
    setControlsOpen(open) {
      ed.controlsOpen = Boolean(open);
      try {
        storage.setItem(CONTROLS_OPEN_KEY, ed.controlsOpen ? '1' : '0');
      } catch {
        /* storage is best effort */
      }
    },
    // The fold state arrives with the window storage, after the first render. Returns whether it
    // changed what the panel shows.
    takeStoredSettings() {
      const open = readControlsOpen();
      const changed = open !== ed.controlsOpen;
      ed.controlsOpen = open;
      return changed;
    },
    showBank(bank) {
      ed.shownBank = bank;
    },

    toast: (text) => kit.showToast(text),
    popupMenu: (anchor, items) => kit.popupMenu(anchor, items),
    // Resolves to the index of the button pressed, -1 when the dialog is dismissed.
    ask: (question, buttons) => kit.askDialog({ title: question, buttons }).then((answer) => answer.button),
    post,
  };
  return ed;
}
