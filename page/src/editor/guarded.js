// Runs a part of the panel that another section of the page draws: a failure there is logged and
// leaves the rest of the editor standing.
export function guarded(fn) {
  try {
    return fn();
  } catch (err) {
    console.error(err);
    return undefined;
  }
}
