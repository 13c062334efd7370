// The editor window: the fixed frame (header, plug-in bar, editor panel, action bar), the Rings and
// Melody tabs, undo and redo, and the playhead display. Every render rebuilds the panel from the model,
// so every control always shows the model; the only state kept is the editor's view state.
import './editor.css';
import { createEditorState } from './editor-state.js';
import { buildFrame } from './frame.js';
import { createPluginBar } from './plugin-bar.js';
import { createPlayhead } from './playhead.js';
import { renderPanel } from './panel.js';

// Builds the frame into `root` and draws it once. `context` is what the page wires together in
// main.js: model, glue (createGlue), kit (createWindowKit), post (the page's "plugin" messages) and
// sections (the Melody tab, the preset controls and the clip button, drawn by other parts of the page).
// Returns what the glue and the window kit call: renderAll(), playhead(step), takeStoredSettings().
export function createEditor(context, root) {
  const frame = buildFrame(root, context.kit);
  const ed = createEditorState(context, { render: () => render() });
  const pluginBar = createPluginBar(ed, frame.pluginBar);
  const showPlayhead = createPlayhead(ed);
  const render = () => renderPanel(ed, { frame, pluginBar, showPlayhead, sections: context.sections });

  const editor = {
    // What the glue's renderAll calls: the plug-in bar and the panel.
    renderAll() {
      ed.takeStoredSettings();
      pluginBar.invalidate();
      render();
    },
    playhead: showPlayhead,
    takeStoredSettings: () => ed.takeStoredSettings(),
  };
  editor.renderAll();
  return editor;
}
