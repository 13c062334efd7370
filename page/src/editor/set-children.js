// Makes `nodes` the children of `parent`. Nodes that are already there stay where they are (old
// children that go are removed first, so a kept node is never moved, which would re-attach it).
export function setChildren(parent, nodes) {
  const keep = new Set(nodes);
  for (let child = parent.firstChild; child;) {
    const next = child.nextSibling;
    if (!keep.has(child)) parent.removeChild(child);
    child = next;
  }
  let at = parent.firstChild;
  for (const node of nodes) {
    if (node === at) {
      at = at.nextSibling;
      continue;
    }
    parent.insertBefore(node, at);
  }
}
