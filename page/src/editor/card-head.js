// The head of the card: for drums a choice of ring by its sound; for melodic rings the ring's
// degree and the scale of all rings. Mute and solo beside them.
import { ROOTS, SCALE_TABLE, detachRing, ringLabel, scaleIntervals, tuneRings } from '../model/index.js';
import { h } from './controls.js';
import { degreeChoiceLabel } from './ring-fields.js';
import { ringToggle } from './mute-solo.js';

export function buildCardHead(ed, ringSet, ring) {
  const song = ed.song;
  const melodic = ed.kind === 'melodic';
  const head = h('div', { class: 'card-head' }, h('span', { class: 'dot' }));
  if (!melodic) {
    const select = h(
      'select',
      {
        class: 'ring-select',
        title: 'the ring you set: tap a ring to choose it too',
        onchange: () => ed.select(Number(select.value)),
      },
      ringSet.rings.map((r, i) => h('option', { value: String(i), text: ringLabel(song, r, ringSet) })),
    );
    select.value = String(ringSet.selected);
    head.append(select, ringToggle(ed, ring, 'muted', 'Mute'), ringToggle(ed, ring, 'soloed', 'Solo'));
    return head;
  }
  const n = scaleIntervals(song, ringSet).length;
  const degrees = [];
  for (let d = 0; d <= 2 * n; d++)
    degrees.push(h('option', { value: String(d), text: degreeChoiceLabel(song, ringSet, d) }));
  const degreeSelect = h(
    'select',
    {
      class: 'ring-select',
      title: 'the step of the scale this ring plays: it stays in the key when the key changes',
      onchange: () => {
        detachRing(ring, false);
        ring.degree = Number(degreeSelect.value);
        tuneRings(song, ringSet);
        ed.audition(ring.note);
        ed.commit();
        ed.render();
      },
    },
    degrees,
  );
  degreeSelect.value = String(ring.degree);
  const root = ROOTS[song.root] || ROOTS[0];
  const songScale = (SCALE_TABLE[song.scale] || SCALE_TABLE[0]).name;
  const scaleSelect = h(
    'select',
    {
      class: 'scale-select',
      title: "the scale of all rings: the song's key, or another scale on its root",
      onchange: () => {
        if (scaleSelect.value === 'song') delete ringSet.scale;
        else ringSet.scale = Number(scaleSelect.value);
        tuneRings(song, ringSet);
        for (const r of ringSet.rings) {
          if (!r.fromPattern) continue;
          delete r.played;
          r.hits = 0;
        }
        ed.commit();
        ed.render();
      },
    },
    h('option', { value: 'song', text: `Song: ${root} ${songScale}` }),
    SCALE_TABLE.map((s, i) => h('option', { value: String(i), text: `${root} ${s.name}` })),
  );
  scaleSelect.value = Number.isInteger(ringSet.scale) && SCALE_TABLE[ringSet.scale] ? String(ringSet.scale) : 'song';
  head.append(degreeSelect, scaleSelect, ringToggle(ed, ring, 'muted', 'M'), ringToggle(ed, ring, 'soloed', 'S'));
  return head;
}
