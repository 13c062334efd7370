// Small building blocks of the editor panel: an element helper, steppers and sliders.
// A control never keeps state of its own: it reads the model when built and writes the model through
// the callbacks it is given. `ctx` is the editor: commit(), render() and the drag flag.
import { clamp } from '../../common/numbers.js';

export function h(tag, props, ...children) {
  const el = document.createElement(tag);
  if (props) {
    for (const key in props) {
      const v = props[key];
      if (v === undefined || v === null || v === false) continue;
      if (key === 'class') el.className = v;
      else if (key === 'text') el.textContent = v;
      else if (key === 'title') el.title = v;
      else if (key === 'style') el.style.cssText = v;
      else if (key.startsWith('on')) el.addEventListener(key.slice(2), v);
      else el.setAttribute(key, v === true ? '' : v);
    }
  }
  for (const c of children) {
    if (c === null || c === undefined || c === false) continue;
    if (Array.isArray(c)) el.append(...c.filter((x) => x !== null && x !== undefined && x !== false));
    else el.append(c);
  }
  return el;
}

export const DRAG_THRESHOLD_PX = 6;
export const DRAG_PX_PER_STEP = 10;

// The click a drag's release produces lands on whatever element is under the pointer by then (the
// panel was rebuilt meanwhile): swallow it once, wherever it goes.
function swallowNextClick() {
  const stop = (e) => {
    e.stopPropagation();
    e.preventDefault();
  };
  window.addEventListener('click', stop, { capture: true, once: true });
  setTimeout(() => window.removeEventListener('click', stop, { capture: true }), 0);
}

// A vertical drag on a stepper: nothing until the pointer is 6 px away, then start + round(up / 10 px).
// Once dragging, the pointer is captured by the document element (the stepper itself is rebuilt by every
// render), so a release outside the window still ends the drag; losing the window ends it too.
function startStepperDrag(event, { value, min, max, apply }, ctx) {
  if (event.button !== 0 || !(min < max)) return;
  const startY = event.clientY;
  const pointerId = event.pointerId;
  let dragging = false;
  let current = value;
  const move = (e) => {
    if (e.pointerId !== pointerId) return;
    const up = startY - e.clientY;
    if (!dragging) {
      if (Math.abs(up) < DRAG_THRESHOLD_PX) return;
      dragging = true;
      ctx.dragging = true;
      try {
        document.documentElement.setPointerCapture(pointerId);
      } catch {
        /* the pointer is gone already: the release still arrives at the window */
      }
    }
    const next = clamp(value + Math.round(up / DRAG_PX_PER_STEP), min, max);
    if (next !== current) {
      current = next;
      apply(next);
      ctx.render();
    }
  };
  const finish = (released) => {
    window.removeEventListener('pointermove', move);
    window.removeEventListener('pointerup', end);
    window.removeEventListener('pointercancel', end);
    window.removeEventListener('blur', lost);
    if (!dragging) return;
    dragging = false;
    ctx.dragging = false;
    if (released) swallowNextClick();
    ctx.commit();
    ctx.render();
  };
  const end = (e) => {
    if (e.pointerId === pointerId) finish(e.type === 'pointerup');
  };
  const lost = () => finish(false);
  window.addEventListener('pointermove', move);
  window.addEventListener('pointerup', end);
  window.addEventListener('pointercancel', end);
  window.addEventListener('blur', lost);
}

export function stepper({ label, value, min, max, tip, apply, name }, ctx) {
  const set = (v) => {
    apply(clamp(v, min, max));
    ctx.commit();
    ctx.render();
  };
  const row = h(
    'div',
    { class: 'stepper-row' },
    h('button', {
      class: 'stepper-btn',
      type: 'button',
      text: '‹',
      disabled: value <= min,
      onclick: () => set(value - 1),
    }),
    h('b', { class: 'stepper-value', text: String(value) }),
    h('button', {
      class: 'stepper-btn',
      type: 'button',
      text: '›',
      disabled: value >= max,
      onclick: () => set(value + 1),
    }),
  );
  row.addEventListener('pointerdown', (e) => startStepperDrag(e, { value, min, max, apply }, ctx));
  return h(
    'div',
    { class: 'stepper', 'data-stepper': name || label, title: `${tip} · hold and drag up or down` },
    h('span', { class: 'ctl-label', text: label }),
    row,
  );
}

// Position of a setting on a percent slider and back.
export const percentOf = (value, high) => Math.round((value / high) * 100);
export const percentText = (pos, low) => `${low < 0 && pos > 0 ? '+' : ''}${pos}%`;

// A slider's track is filled between two positions, handed to the style sheet as fractions of
// the thumb's travel: from zero to the thumb, so a slider that runs from a negative value to a
// positive one fills from its centre and is empty at zero; between the thumbs of a range.
function fractionOf(input, position) {
  const min = Number(input.min);
  const max = Number(input.max);
  return max > min ? clamp((position - min) / (max - min), 0, 1) : 0;
}

function paintFill(input, a, b) {
  const from = fractionOf(input, a);
  const to = fractionOf(input, b);
  input.style.setProperty('--fill-from', String(Math.min(from, to)));
  input.style.setProperty('--fill-to', String(Math.max(from, to)));
}

export function percentSlider({ label, value, low = 0, high, tip, apply, name }, ctx) {
  const pos = percentOf(Number(value) || 0, high);
  const out = h('output', { class: 'slider-out', text: percentText(pos, low) });
  const input = h('input', {
    type: 'range',
    min: String(Math.round((low / high) * 100)),
    max: '100',
    step: '1',
    value: String(pos),
    oninput: () => {
      const p = Number(input.value);
      apply((p / 100) * high);
      out.textContent = percentText(p, low);
      paintFill(input, 0, p);
    },
    onchange: () => {
      ctx.commit();
      ctx.render();
    },
  });
  input.value = String(pos);
  paintFill(input, 0, pos);
  return h(
    'div',
    { class: `slider${low < 0 ? ' bipolar' : ''}`, 'data-slider': name || label, title: tip },
    h('span', { class: 'ctl-label', text: label }),
    input,
    out,
  );
}

// Velocity and Accent: one thumb, or two with "Range" on (the lower setting and its `…To` partner).
// Both thumbs run from `low` to `high`, in percent of `high` as on a percent slider.
export function rangeSlider({ label, tip, value, to, low = 0, high = 1, applyValue, applyTo, setRange, name }, ctx) {
  const ranged = typeof to === 'number' && Number.isFinite(to);
  const out = h('output', { class: 'slider-out' });
  const min = String(Math.round((low / high) * 100));
  const a = h('input', { type: 'range', min, max: '100', step: '1', class: 'thumb-a' });
  const b = ranged ? h('input', { type: 'range', min, max: '100', step: '1', class: 'thumb-b' }) : null;
  a.value = String(percentOf(value, high));
  if (b) b.value = String(percentOf(to, high));
  // The lower input draws the track for both thumbs; the upper one's track is see-through.
  const show = () => {
    if (!b) {
      out.textContent = `${a.value}%`;
      paintFill(a, 0, Number(a.value));
      return;
    }
    const x = Number(a.value);
    const y = Number(b.value);
    out.textContent = `${Math.min(x, y)}–${Math.max(x, y)}%`;
    paintFill(a, x, y);
  };
  show();
  const commit = () => {
    ctx.commit();
    ctx.render();
  };
  a.addEventListener('input', () => {
    applyValue((Number(a.value) / 100) * high);
    show();
  });
  a.addEventListener('change', commit);
  if (b) {
    b.addEventListener('input', () => {
      applyTo((Number(b.value) / 100) * high);
      show();
    });
    b.addEventListener('change', commit);
  }
  const button = h('button', {
    type: 'button',
    class: `range-btn${ranged ? ' on' : ''}`,
    text: 'Range',
    title: ranged ? 'back to one value' : 'a range: from … to, each hit at random between',
    onclick: () => {
      setRange(!ranged);
      commit();
    },
  });
  return h(
    'div',
    {
      class: `slider range-slider${ranged ? ' ranged' : ''}`,
      'data-slider': name || label,
      title: ranged ? `${tip}: each hit gets a value between the two, at random` : tip,
    },
    h('span', { class: 'ctl-label', text: label }),
    h('div', { class: 'range-track' }, a, b),
    out,
    button,
  );
}
