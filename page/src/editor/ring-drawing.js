// The ring drawing: one SVG built as text from the ring set, plus a cheap playhead update that only
// recolours the marked segments and turns the hand.
import { RING_FIELD, ringPattern } from '../model/index.js';

export const RING_COLOURS = [
  '#5fe3b5',
  '#ff6b6b',
  '#ffd24d',
  '#63b8ff',
  '#c08cff',
  '#ffad7a',
  '#5fd36a',
  '#ff7eb3',
  '#4fd1e8',
  '#e8e15a',
  '#ff8f4d',
  '#9f8cff',
  '#b6e36b',
  '#f28cd9',
  '#7fb0ff',
  '#d9a066',
];

export const ringColour = (i) => RING_COLOURS[((i % 16) + 16) % 16];

const SVG_NS = 'http://www.w3.org/2000/svg';
const CENTRE = 60;
const OUTER = 58;
const HAND_END_Y = 2;

function rgb(hex) {
  const v = parseInt(hex.slice(1), 16);
  return [(v >> 16) & 255, (v >> 8) & 255, v & 255];
}

// `alpha` of `colour` laid over `base`.
export function mixColour(colour, base, alpha) {
  const a = rgb(colour);
  const b = rgb(base);
  return (
    '#' +
    a
      .map((c, k) =>
        Math.round(c * alpha + b[k] * (1 - alpha))
          .toString(16)
          .padStart(2, '0'),
      )
      .join('')
  );
}

export function ringShades(colour) {
  return {
    hit: colour,
    rest: mixColour(colour, '#10141a', 0.2),
    restNow: mixColour(colour, '#ffffff', 0.45),
    hitNow: '#ffffff',
  };
}

export function bandOf(count) {
  const b = 50 / Math.max(1, count);
  return { b, g: Math.min(1.4, 0.18 * b) };
}

export function ringRadii(i, count) {
  const { b, g } = bandOf(count);
  const R = OUTER - i * b;
  return { R, r: R - b + g };
}

const f2 = (v) => v.toFixed(2);

function polar(radius, degrees) {
  const t = (degrees * Math.PI) / 180;
  return [CENTRE + radius * Math.sin(t), CENTRE - radius * Math.cos(t)];
}

// Segment j of a ring of `steps` steps: an annulus sector, angle 0 at the top, clockwise.
export function segmentPath(R, r, j, steps) {
  const gap = Math.min(2.2, (0.2 * 360) / steps);
  const a0 = (j / steps) * 360 + gap / 2;
  const a1 = ((j + 1) / steps) * 360 - gap / 2;
  const large = a1 - a0 > 180 ? 1 : 0;
  const [ox0, oy0] = polar(R, a0);
  const [ox1, oy1] = polar(R, a1);
  const [ix1, iy1] = polar(r, a1);
  const [ix0, iy0] = polar(r, a0);
  return (
    `M${f2(ox0)} ${f2(oy0)}A${f2(R)} ${f2(R)} 0 ${large} 1 ${f2(ox1)} ${f2(oy1)}` +
    `L${f2(ix1)} ${f2(iy1)}A${f2(r)} ${f2(r)} 0 ${large} 0 ${f2(ix0)} ${f2(iy0)}Z`
  );
}

// Which ring lies under a point given in pixels from the drawing's top-left corner; -1 for none.
export function ringAtPoint(x, y, displayedWidth, count) {
  if (!(displayedWidth > 0) || count < 1) return -1;
  const k = 122 / displayedWidth;
  const d = Math.hypot(x * k - 61, y * k - 61);
  if (d > 60) return -1;
  const i = Math.floor((OUTER - d) / bandOf(count).b);
  return i >= 0 && i < count ? i : -1;
}

// Segment geometry depends only on the ring count and each ring's steps. The paths of one ring are parsed
// once into a template group; a render clones the template and colours it, and keeps the group of a
// ring whose look has not changed, so an edit rebuilds one ring, not all of them.
const templates = new Map();
function ringTemplate(i, count, steps) {
  const key = `${count}:${i}:${steps}`;
  let g = templates.get(key);
  if (!g) {
    const { R, r } = ringRadii(i, count);
    const { b, g: gap } = bandOf(count);
    let markup = `<circle class="band-bed" cx="60" cy="60" r="${f2(R - (b - gap) / 2)}" stroke-width="${f2(b - gap)}"/>`;
    for (let j = 0; j < steps; j++) markup += `<path d="${segmentPath(R, r, j, steps)}"/>`;
    g = document.createElementNS(SVG_NS, 'g');
    g.setAttribute('class', 'ring-band');
    g.setAttribute('data-ring', String(i));
    g.innerHTML = markup;
    if (templates.size > 512) templates.clear();
    templates.set(key, g);
  }
  return g;
}

// An attribute write invalidates the drawing's layout even when the value is the same.
function setIfChanged(el, name, value) {
  if (el.getAttribute(name) !== value) el.setAttribute(name, value);
}

const ringSteps = (ring) =>
  Math.max(1, Math.min(RING_FIELD.steps.maximum, Math.round(Number(ring.steps)) || RING_FIELD.steps.default));

// The drawing element and its playhead marks.
export class RingDrawing {
  constructor() {
    this.svg = document.createElementNS(SVG_NS, 'svg');
    this.svg.setAttribute('viewBox', '-1 -1 122 122');
    this.svg.setAttribute('class', 'ring-drawing');
    this.svg.innerHTML =
      '<title>tap a ring to choose its sound</title><g class="ring-bands"></g>' +
      '<circle class="ring-outline" cx="60" cy="60" r="0" fill="none" stroke-width="0.6" visibility="hidden"/>' +
      `<line class="ring-hand" x1="60" y1="60" x2="60" y2="${HAND_END_Y}" stroke="#ffffff" stroke-width="1.2" stroke-linecap="round" visibility="hidden"/>` +
      '<circle class="ring-hub" cx="60" cy="60" r="3" fill="#ffffff"/>';
    this.bands = this.svg.querySelector('.ring-bands');
    this.outline = this.svg.querySelector('.ring-outline');
    this.hand = this.svg.querySelector('.ring-hand');
    this.groups = [];
    this.keys = [];
    this.patterns = [];
    this.shades = [];
    this.marks = [];
  }

  render(ringSet) {
    const rings = ringSet.rings;
    const count = rings.length;
    // Undo the playhead marks first, with the colours they were painted over.
    for (const [i, j] of this.marks) this.paint(i, j, false);
    this.marks = [];
    const groups = [];
    const keys = [];
    for (let i = 0; i < count; i++) {
      const ring = rings[i];
      const steps = ringSteps(ring);
      const pattern = ringPattern(ring);
      const shades = ringShades(ringColour(i));
      let bits = '';
      for (let j = 0; j < steps; j++) bits += pattern[j] ? '1' : '0';
      const controller = Number.isInteger(ring.cc) && ring.cc >= 0 && ring.cc <= RING_FIELD.cc.maximum;
      const key = `${count}:${i}:${steps}:${ring.muted ? 1 : 0}:${controller ? 1 : 0}:${bits}`;
      let g = this.groups[i];
      if (!g || this.keys[i] !== key) {
        g = ringTemplate(i, count, steps).cloneNode(true);
        if (ring.muted) g.setAttribute('opacity', '0.3');
        // A ring that sends a controller: its bed drawn dashed.
        if (controller) g.setAttribute('class', 'ring-band cc');
        const segs = g.children;
        for (let j = 0; j < steps; j++) segs[j + 1].setAttribute('fill', pattern[j] ? shades.hit : shades.rest);
      }
      groups.push(g);
      keys.push(key);
      this.patterns[i] = pattern;
      this.shades[i] = shades;
    }
    let same = groups.length === this.groups.length;
    for (let i = 0; same && i < groups.length; i++) same = groups[i] === this.groups[i];
    if (!same) this.bands.replaceChildren(...groups);
    this.groups = groups;
    this.keys = keys;
    this.patterns.length = count;
    this.shades.length = count;
    const sel = ringSet.selected;
    if (sel >= 0 && sel < count) {
      setIfChanged(this.outline, 'r', f2(ringRadii(sel, count).R + 0.9));
      setIfChanged(this.outline, 'stroke', ringColour(sel));
      setIfChanged(this.outline, 'visibility', 'visible');
    } else {
      setIfChanged(this.outline, 'visibility', 'hidden');
    }
    setIfChanged(this.hand, 'visibility', 'hidden');
  }
  // positions: for each ring the segment to mark (or -1); angle: the hand's turn in degrees, or null to hide it.
  // Segments that stay marked are left alone; only those that change are recoloured.
  mark(positions, angle) {
    const wanted = angle === null || angle === undefined ? [] : positions;
    const kept = [];
    for (const [i, j] of this.marks) {
      if (wanted[i] === j) kept.push([i, j]);
      else this.paint(i, j, false);
    }
    for (let i = 0; i < wanted.length; i++) {
      const j = wanted[i];
      if (j >= 0 && !kept.some(([k]) => k === i) && this.paint(i, j, true)) kept.push([i, j]);
    }
    this.marks = kept;
    if (angle === null || angle === undefined) {
      setIfChanged(this.hand, 'visibility', 'hidden');
      return;
    }
    setIfChanged(this.hand, 'transform', `rotate(${f2(angle)} 60 60)`);
    setIfChanged(this.hand, 'visibility', 'visible');
  }

  paint(i, j, now) {
    const group = this.groups[i];
    const seg = group && group.children[j + 1];
    if (!seg) return false;
    const hit = this.patterns[i][j];
    const s = this.shades[i];
    setIfChanged(seg, 'fill', now ? (hit ? s.hitNow : s.restNow) : hit ? s.hit : s.rest);
    return true;
  }
}
