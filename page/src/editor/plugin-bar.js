// The plug-in bar: the kind buttons and the song settings (the selected drum ring's note; key,
// scale, octave and bars for melodic rings; the MIDI channel; what notes played in do). A song setting is not undoable:
// it sets its field and the glue re-renders everything and syncs.
import { MELODY_BARS, ROOTS, SCALE_TABLE, noteName, tuneRings } from '../model/index.js';
import { h } from './controls.js';

// What notes played into the plug-in do: the song's `input`, whose bit 1 transposes and bit 2 restarts.
const INPUT_MODES = [
  [0, 'Thru', 'notes played in pass through to the output, like all other MIDI'],
  [
    1,
    'Transpose',
    'the last key played moves the melodic rings and the melody from the next step on (C3, note 60, keeps them)',
  ],
  [2, 'Restart', 'each note played starts the cycle again from its first step, at the next step'],
  [3, 'Transpose + restart', 'each note played moves the melodic rings and the melody and starts the cycle again'],
];
const INPUT_TITLE =
  'what notes played into Rotanova do. Thru: they pass through. Transpose: the last key played moves the melodic ' +
  'rings and the melody (C3, note 60, keeps them; drum rings stay). Restart: each note starts the cycle again at the next ' +
  'step. Transpose + restart: both. Steering notes do not pass through; other MIDI always does';

const KIND_BUTTONS = [
  { kind: 'drums', text: 'Drums', title: 'a ring for each drum sound (Drum Rack pads from C1)' },
  { kind: 'melodic', text: 'Melodic', title: 'rings on the steps of the key, and the Melody tab' },
];

// A new note for the selected drum ring: the pad and the ring that had it trade notes with it, so the
// pad labels travel with the sounds.
function swapNote(song, ringSet, ring, note) {
  const old = ring.note;
  if (!Number.isInteger(note) || note < 0 || note > 127 || note === old) return;
  const pads = Array.isArray(song.pads) ? song.pads : [];
  const padOld = pads.find((p) => p && p.note === old);
  const padNew = pads.find((p) => p && p.note === note);
  if (padOld) padOld.note = note;
  if (padNew) padNew.note = old;
  const other = ringSet.rings.find((r) => r !== ring && r.note === note);
  ring.note = note;
  if (other) other.note = old;
}

// Returns the bar's `sync(ringSet)`, run by every panel render, and `invalidate()`, after which
// the next sync rebuilds it.
export function createPluginBar(ed, bar) {
  const renderAll = () => ed.glue.renderAll();

  // Each select is cloned from a template built once for its options.
  const selectTemplates = new Map();
  // A new key, scale or octave moves every melodic ring to its degree's note in it.
  function retune(change) {
    change();
    tuneRings(ed.song, ed.euclid(), 'melodic');
  }

  function songSelect(label, title, options, value, onPick) {
    const tkey = label + JSON.stringify(options);
    let template = selectTemplates.get(tkey);
    if (!template) {
      template = h('select', { title, 'data-select': label });
      for (const [v, text, tip] of options) template.append(h('option', { value: String(v), text, title: tip }));
      if (selectTemplates.size > 64) selectTemplates.clear();
      selectTemplates.set(tkey, template);
    }
    const select = template.cloneNode(true);
    select.value = String(value);
    select.addEventListener('change', () => {
      onPick(Number(select.value));
      renderAll();
    });
    return h('label', { class: 'bar-select', title }, h('span', { text: label }), select);
  }

  function render(ringSet) {
    const song = ed.song;
    const kind = ed.kind;
    bar.replaceChildren();
    const kinds = h('div', { class: 'kind-buttons' });
    for (const k of KIND_BUTTONS) {
      kinds.append(
        h('button', {
          type: 'button',
          class: `kind-btn${kind === k.kind ? ' on' : ''}`,
          text: k.text,
          title: k.title,
          'data-kind': k.kind,
          onclick: () => {
            if (ed.kind === k.kind) return;
            song.kind = k.kind;
            if (k.kind === 'drums') ed.view = 'rings';
            renderAll();
          },
        }),
      );
    }
    bar.append(kinds);
    const ring = ringSet.rings[ringSet.selected];
    if (kind === 'drums' && ring) {
      const notes = [];
      for (let n = 0; n <= 127; n++) notes.push([n, `${noteName(n)} (${n})`]);
      bar.append(
        songSelect(
          'Note',
          "the MIDI note of the selected ring's sound (a sound on that note swaps with it)",
          notes,
          ring.note,
          (n) => {
            // The bar outlives panel renders: take the ring selected now, not the one at build time.
            const ringSet = ed.euclid();
            if (ringSet.rings[ringSet.selected]) swapNote(song, ringSet, ringSet.rings[ringSet.selected], n);
          },
        ),
      );
    }
    if (kind === 'melodic') {
      bar.append(
        songSelect(
          'Key',
          'the key the rings and the melody play in',
          ROOTS.map((r, i) => [i, r]),
          song.root,
          (v) => retune(() => (song.root = v)),
        ),
        songSelect(
          'Scale',
          'the scale of the key',
          SCALE_TABLE.map((s, i) => [i, s.name]),
          song.scale,
          (v) => retune(() => (song.scale = v)),
        ),
        songSelect(
          'Octave',
          "where the rings' I is",
          [-2, -1, 0, 1, 2, 3].map((o) => [o, noteName(60 + 12 * o)]),
          song.octave,
          (v) => retune(() => (song.octave = v)),
        ),
        songSelect(
          'Bars',
          "the melody's length (the Melody tab fills it)",
          MELODY_BARS.map((b) => [b, `${b} ${b === 1 ? 'bar' : 'bars'}`]),
          song.melodyBars,
          (v) => {
            song.melodyBars = v;
          },
        ),
      );
    }
    const channels = [];
    for (let c = 1; c <= 16; c++) channels.push([c, `Ch ${c}`]);
    bar.append(
      songSelect('Channel', 'the MIDI channel the notes go out on', channels, song.channel, (v) => {
        song.channel = v;
      }),
      songSelect('Input', INPUT_TITLE, INPUT_MODES, song.input || 0, (v) => {
        song.input = v;
      }),
    );
  }

  // The bar is rebuilt only when what it shows changed; otherwise "Note" just takes the selected ring's note.
  let shownKey = '';
  return {
    sync(ringSet) {
      const song = ed.song;
      const ring = ringSet.rings[ringSet.selected];
      const key = JSON.stringify([
        ed.kind,
        Boolean(ring),
        song.root,
        song.scale,
        song.octave,
        song.melodyBars,
        song.channel,
        song.input,
      ]);
      if (key !== shownKey) {
        shownKey = key;
        render(ringSet);
        return;
      }
      const note = bar.querySelector('select[data-select="Note"]');
      if (note && ring) note.value = String(ring.note);
    },
    invalidate() {
      shownKey = '';
    },
  };
}
