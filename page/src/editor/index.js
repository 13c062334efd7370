// The editor frame and the Rings tab. Filled in as the ring editor lands.
export function renderEditor() {
  return { renderAll() {}, renderEuclidPanel() {}, playhead() {} };
}
