// Drawn icons for buttons and labels. Pictographs such as a die or a gear come from an
// emoji font, which many machines lack (the glyph shows as an empty box) and which draws
// them in its own colours elsewhere; these are drawn in the text's colour at the text's size.
// They are decoration: the words beside them are what the control is called.
// Their size and spacing live in the page's base sheet: the glue sets icons as well, and it runs
// in Node tests that load no style sheets.

const SVG_NS = 'http://www.w3.org/2000/svg';

// A gear of eight teeth around a hole, outline points on two radii.
function gearPath() {
  const teeth = 8;
  const points = [];
  for (let i = 0; i < teeth * 4; i++) {
    const angle = ((i - 0.5) / (teeth * 4)) * 2 * Math.PI;
    const r = i % 4 < 2 ? 7.4 : 5.4;
    points.push(`${(8 + r * Math.cos(angle)).toFixed(2)} ${(8 + r * Math.sin(angle)).toFixed(2)}`);
  }
  return `M${points.join('L')}ZM10.4 8A2.4 2.4 0 1 0 5.6 8A2.4 2.4 0 1 0 10.4 8Z`;
}

// Each icon on a 16 × 16 grid: [element, attributes] in drawing order.
const SHAPES = {
  dice: [
    [
      'rect',
      {
        x: 1.75,
        y: 1.75,
        width: 12.5,
        height: 12.5,
        rx: 2.5,
        fill: 'none',
        stroke: 'currentColor',
        'stroke-width': 1.5,
      },
    ],
    ...[
      [5, 5],
      [11, 5],
      [8, 8],
      [5, 11],
      [11, 11],
    ].map(([cx, cy]) => ['circle', { cx, cy, r: 1.35, fill: 'currentColor' }]),
  ],
  gear: [['path', { d: gearPath(), fill: 'currentColor', 'fill-rule': 'evenodd' }]],
  play: [['path', { d: 'M4 2.2L13.6 8L4 13.8Z', fill: 'currentColor' }]],
  stop: [['rect', { x: 3, y: 3, width: 10, height: 10, rx: 1, fill: 'currentColor' }]],
};

// The icon `name` as an <svg> element, hidden from assistive technology.
export function icon(name, doc = document) {
  const svg = doc.createElementNS(SVG_NS, 'svg');
  svg.setAttribute('viewBox', '0 0 16 16');
  svg.setAttribute('class', `icon icon-${name}`);
  svg.setAttribute('data-icon', name);
  svg.setAttribute('aria-hidden', 'true');
  svg.setAttribute('focusable', 'false');
  for (const [tag, attributes] of SHAPES[name] || []) {
    const shape = doc.createElementNS(SVG_NS, tag);
    for (const [key, value] of Object.entries(attributes)) shape.setAttribute(key, String(value));
    svg.append(shape);
  }
  return svg;
}

// Sets `el`'s content to the icon followed by `text`; leaves it alone when it shows them already.
export function setIconLabel(el, name, text) {
  const first = el.firstChild;
  if (first && first.getAttribute?.('data-icon') === name && el.textContent === text && el.childNodes.length === 2)
    return;
  el.replaceChildren(icon(name, el.ownerDocument), text);
}
