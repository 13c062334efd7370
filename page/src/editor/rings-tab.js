// The Rings tab: the bar row (swing, "+ Ring"), the stage (drawing and pads) and the side column
// (ring list and the card of the selected ring).
import {
  detachRing, tuneRings, degreeNote, degreeLabel, noteName, ringLabel, scaleIntervals, newRing,
  ROOTS, SCALE_TABLE, MAX_RINGS,
} from '../model/index.js';
import { h, clamp, stepper, percentSlider, rangeSlider } from './controls.js';
import { icon } from '../icons/index.js';
import { ringColour, ringAtPoint } from './ring-drawing.js';
import { buildLengthSection } from './length-section.js';
import { buildRingOutput, ringOutputBadgeElement } from './ring-output-section.js';

const MUTE_TIP = 'mute this ring';
const SOLO_TIP = 'solo: only the soloed rings play';

const intIn = (v, lo, hi, fallback) => {
  const n = Math.round(Number(v));
  return Number.isFinite(n) ? clamp(n, lo, hi) : fallback;
};
export const stepsOf = (ring) => intIn(ring.steps, 2, 64, 16);
export const hitsOf = (ring) => intIn(ring.hits, 0, stepsOf(ring), 0);
const rotationOf = (ring) => intIn(ring.rotation, 0, stepsOf(ring) - 1, 0);
const realIn = (v, lo, hi, fallback) => {
  const n = Number(v);
  return Number.isFinite(n) ? clamp(n, lo, hi) : fallback;
};

function degreeChoiceLabel(song, rs, degree) {
  return `${degreeLabel(song, rs, degree)} · ${noteName(degreeNote(song, rs, degree))}`;
}

export function buildBarRow(ed, rs) {
  const drums = ed.kind === 'drums';
  const full = rs.rings.length >= MAX_RINGS;
  const add = h('button', {
    type: 'button', class: 'add-ring-btn', text: '+ Ring', disabled: drums || full,
    title: drums ? 'every pad of the kit has its ring' : 'another sound with a ring of its own',
  });
  add.addEventListener('click', () => {
    if (drums || full || !ed.env.popupMenu) return;
    const song = ed.song;
    const n = scaleIntervals(song, rs).length;
    const used = new Set(rs.rings.map((r) => r.degree));
    const items = [];
    for (let d = 0; d <= 2 * n; d++) {
      if (used.has(d)) continue;
      items.push({
        label: degreeChoiceLabel(song, rs, d),
        action: () => {
          const set = ed.euclid();
          if (set.rings.length >= MAX_RINGS) return;
          const ring = { ...newRing(degreeNote(song, set, d), 4, 16), degree: d };
          set.rings.push(ring);
          set.selected = set.rings.length - 1;
          ed.audition(ring.note);
          ed.commit();
          ed.render();
        },
      });
    }
    ed.env.popupMenu(add, items);
  });
  return h('div', { class: 'bar-row' },
    percentSlider({
      label: 'Swing', value: realIn(rs.swing, 0, 0.5, 0), high: 0.5, tip: 'every second step a little later',
      apply: (v) => { rs.swing = v; },
    }, ed),
    add);
}

// The tab and its stage are kept from render to render, so the drawing never leaves the document: a
// detached and re-attached drawing would have all its segments styled and laid out again.
export function buildRingsTab(ed, rs) {
  if (!ed.ringsTab) {
    const padsLeft = h('div', { class: 'pads pads-left' });
    const padsRight = h('div', { class: 'pads pads-right' });
    const stage = h('div', { class: 'stage' }, padsLeft, h('div', { class: 'drawing-wrap' }, ed.drawing.svg), padsRight);
    ed.ringsTab = { el: h('div', { class: 'rings-tab' }, stage), stage, padsLeft, padsRight };
  }
  const tab = ed.ringsTab;
  fillStage(ed, rs, tab);
  setChildren(tab.el, [tab.stage, buildSide(ed, rs)]);
  return tab.el;
}

// Makes `nodes` the children of `parent`. Nodes that are already there stay where they are (old
// children that go are removed first, so a kept node is never moved, which would re-attach it).
export function setChildren(parent, nodes) {
  const keep = new Set(nodes);
  for (let child = parent.firstChild; child;) {
    const next = child.nextSibling;
    if (!keep.has(child)) parent.removeChild(child);
    child = next;
  }
  let at = parent.firstChild;
  for (const node of nodes) {
    if (node === at) {
      at = at.nextSibling;
      continue;
    }
    parent.insertBefore(node, at);
  }
}

function fillStage(ed, rs, tab) {
  const drawing = ed.drawing;
  drawing.render(rs);
  if (!drawing.listening) {
    drawing.listening = true;
    drawing.svg.addEventListener('pointerdown', (e) => {
      const set = ed.euclid();
      const rect = drawing.svg.getBoundingClientRect();
      const i = ringAtPoint(e.clientX - rect.left, e.clientY - rect.top, rect.width, set.rings.length);
      if (i < 0 || i === set.selected) return;
      ed.select(i);
    });
  }
  const start = rs.selected >= 8 ? 8 : 0;
  const group = [];
  for (let i = start; i < Math.min(start + 8, rs.rings.length); i++) group.push(i);
  const leftCount = Math.min(4, Math.ceil(group.length / 2));
  const pad = (i) => {
    const ring = rs.rings[i];
    const melodic = ed.kind === 'melodic' && Number.isFinite(ring.degree);
    const content = melodic
      ? [h('b', { text: degreeLabel(ed.song, rs, ring.degree) }), ' ', h('small', { text: noteName(ring.note) })]
      : [ringLabel(ed.song, ring, rs)];
    return h('button', {
      type: 'button', class: `pad${i === rs.selected ? ' on' : ''}${ring.muted ? ' muted' : ''}`,
      style: `--c:${ringColour(i)}`, title: 'choose this ring and hear its sound', 'data-ring': String(i),
      onclick: () => ed.select(i),
    }, ...content);
  };
  tab.padsLeft.replaceChildren(...group.slice(0, leftCount).map(pad));
  tab.padsRight.replaceChildren(...group.slice(leftCount).map(pad));
}

function toggle(ed, ring, field, text, title) {
  return h('button', {
    type: 'button', class: `tgl tgl-${field}${ring[field] ? ' on' : ''}`, text, title,
    onclick: (e) => {
      e.stopPropagation();
      ring[field] = !ring[field];
      ed.commit();
      ed.render();
    },
  });
}

function buildSide(ed, rs) {
  const head = () => h('div', { class: 'ring-list-head' }, h('span', { text: 'Sound' }), h('span', { text: 'Hits / Steps' }));
  const rows = h('div', { class: 'ring-rows', style: `grid-template-rows:repeat(${Math.max(1, Math.ceil(rs.rings.length / 2))},auto)` });
  rs.rings.forEach((ring, i) => {
    const colour = ringColour(i);
    rows.append(h('div', {
      class: `ring-row${i === rs.selected ? ' on' : ''}${ring.muted ? ' muted' : ''}`,
      style: `--c:${colour}`, role: 'button', 'data-ring': String(i),
      onclick: () => ed.select(i),
    },
    h('span', { class: 'dot' }),
    h('span', { class: 'ring-name' }, ringLabel(ed.song, ring, rs), ringOutputBadgeElement(ring)),
    h('span', { class: 'ring-hs', text: `${hitsOf(ring)} / ${stepsOf(ring)}` }),
    toggle(ed, ring, 'muted', 'M', MUTE_TIP),
    toggle(ed, ring, 'soloed', 'S', SOLO_TIP)));
  });
  // Two columns of rows: rings 0-7 on the left, 8-15 on the right, like the pad groups.
  const list = h('div', { class: 'ring-list' }, h('div', { class: 'ring-list-heads' }, head(), rs.rings.length > 1 ? head() : null), rows);
  const ring = rs.rings[rs.selected];
  return h('div', { class: 'side' }, list, ring ? buildCard(ed, rs, ring) : null);
}

function buildCardHead(ed, rs, ring) {
  const song = ed.song;
  const melodic = ed.kind === 'melodic';
  const head = h('div', { class: 'card-head' }, h('span', { class: 'dot' }));
  if (!melodic) {
    const select = h('select', {
      class: 'ring-select', title: 'the ring you set: tap a ring to choose it too',
      onchange: () => ed.select(Number(select.value)),
    }, rs.rings.map((r, i) => h('option', { value: String(i), text: ringLabel(song, r, rs) })));
    select.value = String(rs.selected);
    head.append(select, toggle(ed, ring, 'muted', 'Mute', MUTE_TIP), toggle(ed, ring, 'soloed', 'Solo', SOLO_TIP));
    return head;
  }
  const n = scaleIntervals(song, rs).length;
  const degrees = [];
  for (let d = 0; d <= 2 * n; d++) degrees.push(h('option', { value: String(d), text: degreeChoiceLabel(song, rs, d) }));
  const degreeSelect = h('select', {
    class: 'ring-select',
    title: 'the step of the scale this ring plays: it stays in the key when the key changes',
    onchange: () => {
      detachRing(ring, false);
      ring.degree = Number(degreeSelect.value);
      tuneRings(song, rs);
      ed.audition(ring.note);
      ed.commit();
      ed.render();
    },
  }, degrees);
  degreeSelect.value = String(ring.degree);
  const root = ROOTS[song.root] || ROOTS[0];
  const songScale = (SCALE_TABLE[song.scale] || SCALE_TABLE[0]).name;
  const scaleSelect = h('select', {
    class: 'scale-select', title: 'the scale of all rings: the song\'s key, or another scale on its root',
    onchange: () => {
      if (scaleSelect.value === 'song') delete rs.scale;
      else rs.scale = Number(scaleSelect.value);
      tuneRings(song, rs);
      for (const r of rs.rings) {
        if (!r.fromPattern) continue;
        delete r.played;
        r.hits = 0;
      }
      ed.commit();
      ed.render();
    },
  }, h('option', { value: 'song', text: `Song: ${root} ${songScale}` }),
  SCALE_TABLE.map((s, i) => h('option', { value: String(i), text: `${root} ${s.name}` })));
  scaleSelect.value = Number.isInteger(rs.scale) && SCALE_TABLE[rs.scale] ? String(rs.scale) : 'song';
  head.append(degreeSelect, scaleSelect, toggle(ed, ring, 'muted', 'M', MUTE_TIP), toggle(ed, ring, 'soloed', 'S', SOLO_TIP));
  return head;
}

function buildSteppers(ed, ring) {
  const steps = stepsOf(ring);
  return h('div', { class: 'steppers' },
    stepper({
      label: 'Hits', value: hitsOf(ring), min: 0, max: steps, tip: 'how many hits, spread as evenly as they go',
      apply: (v) => {
        detachRing(ring, true);
        ring.hits = v;
      },
    }, ed),
    stepper({
      label: 'Steps', value: steps, min: 2, max: 64, tip: "the ring's length: it repeats over the whole pattern",
      apply: (v) => {
        detachRing(ring, true);
        ring.steps = v;
        ring.hits = Math.min(hitsOf(ring), v);
        ring.rotation = Math.min(rotationOf(ring), v - 1);
      },
    }, ed),
    stepper({
      label: 'Rotation', value: rotationOf(ring), min: 0, max: steps - 1, tip: 'shift the rhythm along the steps',
      apply: (v) => {
        const n = stepsOf(ring);
        if (Array.isArray(ring.played)) {
          const diff = v - rotationOf(ring);
          const old = ring.played;
          ring.played = old.map((_, i) => Boolean(old[(((i - diff + 64 * n) % n) + n) % n]));
          detachRing(ring, false);
        } else {
          detachRing(ring, true);
        }
        ring.rotation = v;
      },
    }, ed));
}

function buildControls(ed, ring) {
  const melodic = ed.kind === 'melodic';
  const open = ed.controlsOpen;
  const toggleBtn = h('button', {
    type: 'button', class: `controls-toggle${open ? ' on' : ''}`,
    title: open ? 'fold the controls away: the ring gets the room'
      : 'this ring\'s controls: velocity, accent, chance, ratchet, humanize, nudge',
    onclick: () => {
      ed.setControlsOpen(!ed.controlsOpen);
      ed.render();
    },
  },
  h('span', { class: 'controls-title' }, icon('gear'), 'Controls'),
  h('small', { text: `Velocity · Accent · Chance · Ratchet · Humanize · Nudge${melodic ? ' · Length · Octave' : ''}` }),
  h('span', { class: 'controls-arrow', text: open ? '▾' : '▸' }));
  const section = h('div', { class: 'controls-section' }, toggleBtn);
  if (!open) return section;
  const setField = (field) => (v) => {
    detachRing(ring, false);
    ring[field] = v;
  };
  const range = (label, field, tip) => rangeSlider({
    label, tip, value: realIn(ring[field], 0, 1, 0),
    to: typeof ring[`${field}To`] === 'number' ? realIn(ring[`${field}To`], 0, 1, 0) : undefined,
    applyValue: setField(field), applyTo: setField(`${field}To`),
    setRange: (on) => {
      detachRing(ring, false);
      if (on) {
        const v = realIn(ring[field], 0, 1, 0);
        ring[`${field}To`] = v;
        ring[field] = Math.max(0, v - 0.3);
      } else {
        delete ring[`${field}To`];
      }
    },
  }, ed);
  const pct = (label, field, low, high, tip) => percentSlider({
    label, value: realIn(ring[field], low, high, 0), low, high, tip, apply: setField(field),
  }, ed);
  const body = h('div', { class: 'controls-body' },
    buildRingOutput(ed, ring),
    range('Velocity', 'velocity', 'how hard the hits play'),
    range('Accent', 'accent', 'how much softer the hits off the beat play'),
    pct('Chance', 'chance', 0, 1, 'how likely each hit plays'),
    pct('Humanize', 'humanize', 0, 0.25, 'each hit a little early or late, at random'),
    pct('Nudge', 'nudge', -0.5, 0.5, 'the whole ring early (−) or late (+), up to half a step'),
    melodic ? pct('Octave', 'octave', 0, 1, 'how likely a hit plays an octave up') : null,
    h('div', { class: 'steppers' },
      stepper({
        label: 'Ratchet', value: intIn(ring.ratchet, 1, 4, 1), min: 1, max: 4,
        tip: 'each hit played that often in its step: rolls', apply: setField('ratchet'),
      }, ed),
      melodic ? stepper({
        label: 'Length', value: intIn(ring.length, 1, 16, 1), min: 1, max: 16,
        tip: 'how many steps each note sounds', apply: setField('length'),
      }, ed) : null));
  section.append(body);
  return section;
}

function buildActions(ed, rs, ring) {
  const melodic = ed.kind === 'melodic';
  const randomize = h('button', {
    type: 'button', class: 'act-random', title: 'new hits and rotation for this ring',
    onclick: () => ed.edit(() => {
      detachRing(ring, true);
      const steps = stepsOf(ring);
      ring.hits = 1 + Math.floor(Math.random() * (steps - 1));
      ring.rotation = Math.floor(Math.random() * steps);
    }),
  }, icon('dice'), 'Randomize');
  let second;
  if (melodic && hitsOf(ring) === 0 && rs.rings.length > 1) {
    second = h('button', {
      type: 'button', class: 'act-remove', text: '✕ Remove ring',
      title: 'take this ring away (its notes in the pattern stay)',
      onclick: () => ed.edit((set) => {
        const i = set.selected;
        set.rings.splice(i, 1);
        set.selected = Math.max(0, i - 1);
      }),
    });
  } else {
    second = h('button', {
      type: 'button', class: 'act-clear', text: '✕ Clear',
      title: melodic ? 'no hits on this ring (tap again with no hits: remove the ring)' : undefined,
      onclick: () => ed.edit(() => {
        detachRing(ring, true);
        ring.hits = 0;
      }),
    });
  }
  return h('div', { class: 'card-actions' }, randomize, second);
}

function buildCard(ed, rs, ring) {
  return h('div', { class: 'card', style: `--c:${ringColour(rs.selected)}` },
    buildCardHead(ed, rs, ring),
    buildSteppers(ed, ring),
    buildLengthSection(ed, rs, ring),
    buildControls(ed, ring),
    buildActions(ed, rs, ring));
}
