// A modal question over a shade. Resolves {button, text}; button -1 when dismissed.
export function createDialogs(doc) {
  return function askDialog({ title = '', text = '', buttons = ['OK', 'Cancel'], build } = {}) {
    return new Promise((resolve) => {
      const shade = doc.createElement('div');
      shade.className = 'wk-shade';
      const box = doc.createElement('div');
      box.className = 'wk-dialog';
      box.setAttribute('role', 'dialog');
      box.setAttribute('aria-modal', 'true');
      shade.appendChild(box);
      const heading = doc.createElement('h2');
      heading.textContent = title;
      box.appendChild(heading);
      if (text) {
        const p = doc.createElement('p');
        p.textContent = text;
        box.appendChild(p);
      }
      let closed = false;
      const close = (index) => {
        if (closed) return;
        closed = true;
        doc.removeEventListener('keydown', onKey, true);
        shade.remove();
        resolve({ button: index, text: '' });
      };
      const onKey = (event) => {
        if (event.key === 'Escape') {
          event.preventDefault();
          close(-1);
        }
      };
      if (typeof build === 'function') build(box, (index) => close(Number.isInteger(index) ? index : -1));
      const row = doc.createElement('div');
      row.className = 'wk-dialog-buttons';
      buttons.forEach((label, index) => {
        const button = doc.createElement('button');
        button.type = 'button';
        button.textContent = label;
        if (index === 0) button.className = 'wk-primary';
        button.addEventListener('click', () => close(index));
        row.appendChild(button);
      });
      box.appendChild(row);
      shade.addEventListener('pointerdown', (event) => {
        if (event.target === shade) close(-1);
      });
      doc.addEventListener('keydown', onKey, true);
      doc.body.appendChild(shade);
      row.querySelector('button')?.focus();
    });
  };
}
