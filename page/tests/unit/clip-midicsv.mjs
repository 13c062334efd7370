// Reads a MIDI file back with Debian's midicsv, a parser that shares no code with
// the page, and pairs its note events into notes.
import { spawnSync } from 'node:child_process';
import { mkdtempSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';

let folder = null;

export function writeMidiFile(name, bytes) {
  folder ??= mkdtempSync(join(tmpdir(), 'rotanova-clips-'));
  const path = join(folder, name);
  writeFileSync(path, bytes);
  return path;
}

export function midicsv(path) {
  const run = spawnSync('midicsv', [path], { encoding: 'latin1' });
  if (run.error) throw new Error(`midicsv could not run (apt package "midicsv"): ${run.error.message}`);
  if (run.status !== 0) throw new Error(`midicsv failed on ${path}: ${run.stderr}`);
  const records = run.stdout
    .trim()
    .split('\n')
    .map((line) => line.split(', '));
  const header = records.find((r) => r[2] === 'Header');
  const title = records.find((r) => r[2] === 'Title_t');
  const end = records.find((r) => r[2] === 'End_track');
  const timeSignature = records.find((r) => r[2] === 'Time_signature');
  const events = records
    .filter((r) => r[2] === 'Note_on_c' || r[2] === 'Note_off_c')
    .map((r) => ({ tick: +r[1], on: r[2] === 'Note_on_c' && +r[5] > 0, channel: +r[3], note: +r[4], velocity: +r[5] }));
  const open = new Map();
  const notes = [];
  for (const e of events) {
    const key = e.channel * 128 + e.note;
    if (e.on) {
      if (!open.has(key)) open.set(key, []);
      open.get(key).push(e);
    } else {
      const on = open.get(key)?.shift();
      if (!on) throw new Error(`note-off without note-on at ${e.tick}`);
      notes.push({
        tick: on.tick,
        length: e.tick - on.tick,
        note: on.note,
        velocity: on.velocity,
        channel: on.channel,
      });
    }
  }
  const controls = records
    .filter((r) => r[2] === 'Control_c')
    .map((r) => ({ tick: +r[1], channel: +r[3], controller: +r[4], value: +r[5] }));
  const dangling = [...open.values()].flat();
  if (dangling.length) throw new Error(`${dangling.length} note-ons never end`);
  notes.sort((a, b) => a.tick - b.tick || a.note - b.note);
  return {
    format: +header[3],
    tracks: +header[4],
    division: +header[5],
    title: title ? csvString(title.slice(3).join(', ')) : null,
    timeSignature: timeSignature ? timeSignature.slice(3).map(Number) : null,
    endTick: end ? +end[1] : null,
    events,
    notes,
    controls,
  };
}

// midicsv quotes a text, doubles its quotes and writes bytes that are not printable
// Latin-1 (and the backslash) as octal escapes; the bytes are the name's UTF-8.
function csvString(field) {
  const inner = field.replace(/^"|"$/g, '').replace(/""/g, '"');
  const binary = inner.replace(/\\([0-7]{3})|\\\\/g, (all, octal) =>
    octal ? String.fromCharCode(parseInt(octal, 8)) : '\\',
  );
  return Buffer.from(binary, 'latin1').toString('utf8');
}

// Writes the bytes, reads them back and returns what midicsv saw.
export function readBack(name, bytes) {
  return midicsv(writeMidiFile(name, bytes));
}
