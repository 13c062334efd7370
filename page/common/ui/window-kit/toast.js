const TOAST_MS = 3500;

export function createToast(doc) {
  const el = doc.createElement('div');
  el.className = 'wk-toast';
  el.setAttribute('role', 'status');
  doc.body.appendChild(el);
  let timer = 0;
  return function showToast(text) {
    el.textContent = String(text);
    el.classList.remove('wk-show');
    void el.offsetWidth;
    el.classList.add('wk-show');
    clearTimeout(timer);
    timer = setTimeout(() => el.classList.remove('wk-show'), TOAST_MS);
  };
}
