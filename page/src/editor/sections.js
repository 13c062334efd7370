// The parts of the panel that other sections of the page draw: the Melody tab, the clip button and the
// preset controls in the header. Each is called with its container and the editor.
export const sections = {
  renderMelodyTab: null,
  renderClipButton: null,
  renderPresetControls: null,
};
