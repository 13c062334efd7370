export const MENU_MARGIN = 8;
const ANCHOR_GAP = 4;

// Where a menu goes, all in window pixels: below the anchor, else above it, else pushed up
// against the bottom margin; right-aligned with the anchor unless it asks for the left edge.
export function placeMenu({ anchor, width, height, windowWidth, windowHeight, alignLeft = false }) {
  const m = MENU_MARGIN;
  const maxHeight = Math.max(0, windowHeight - 2 * m);
  const h = Math.min(height, maxHeight);
  let top = anchor.bottom + ANCHOR_GAP;
  if (top + h > windowHeight - m) {
    const above = anchor.top - ANCHOR_GAP - h;
    top = above >= m ? above : windowHeight - m - h;
  }
  let left = alignLeft ? anchor.left : anchor.right - width;
  left = Math.min(left, windowWidth - m - width);
  left = Math.max(left, m);
  return { left, top, maxHeight };
}

// One menu element serves every popup menu. An item is {label, action, disabled}; an item whose
// action is a list of items opens that list as a nested level.
export function createMenus(doc, zoomOf) {
  const win = doc.defaultView;
  const menu = doc.createElement('div');
  menu.className = 'wk-menu';
  menu.setAttribute('role', 'menu');
  menu.hidden = true;
  doc.body.appendChild(menu);
  let anchorEl = null;
  let levels = [];
  let outsideListener = null;

  const hide = () => {
    menu.hidden = true;
    levels = [];
    if (outsideListener) doc.removeEventListener('pointerdown', outsideListener, true);
    outsideListener = null;
  };

  const place = () => {
    const z = zoomOf() || 1;
    const rect = anchorEl.getBoundingClientRect();
    menu.style.maxHeight = '';
    menu.style.left = '0px';
    menu.style.top = '0px';
    const box = menu.getBoundingClientRect();
    const at = placeMenu({
      anchor: rect,
      width: box.width,
      height: box.height,
      windowWidth: win.innerWidth,
      windowHeight: win.innerHeight,
      alignLeft: anchorEl.dataset.menuAlign === 'left',
    });
    menu.style.maxHeight = at.maxHeight / z + 'px';
    menu.style.left = at.left / z + 'px';
    menu.style.top = at.top / z + 'px';
  };

  const show = (items) => {
    menu.textContent = '';
    if (levels.length > 1) {
      menu.appendChild(
        itemButton('\u2039 back', false, () => {
          levels.pop();
          show(levels[levels.length - 1]);
        }),
      );
    }
    for (const item of items) {
      const nested = Array.isArray(item.action);
      const label = nested ? item.label + '  \u203a' : item.label;
      menu.appendChild(
        itemButton(label, item.disabled, () => {
          if (nested) {
            levels.push(item.action);
            show(item.action);
          } else {
            hide();
            if (typeof item.action === 'function') item.action();
          }
        }),
      );
    }
    menu.hidden = false;
    place();
  };

  const itemButton = (label, disabled, onChoose) => {
    const button = doc.createElement('button');
    button.type = 'button';
    button.className = 'wk-menu-item';
    button.setAttribute('role', 'menuitem');
    button.textContent = label;
    button.disabled = Boolean(disabled);
    button.addEventListener('click', (event) => {
      event.stopPropagation();
      onChoose();
    });
    return button;
  };

  return function popupMenu(anchor, items) {
    hide();
    anchorEl = anchor;
    levels = [items];
    show(items);
    // Attached on the next tick, so the press that opened the menu does not close it.
    setTimeout(() => {
      if (menu.hidden || outsideListener) return;
      outsideListener = (event) => {
        if (!menu.contains(event.target)) hide();
      };
      doc.addEventListener('pointerdown', outsideListener, true);
    }, 0);
  };
}
