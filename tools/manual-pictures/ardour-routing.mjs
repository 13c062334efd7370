// A diagram, not a screenshot: how Rotanova's MIDI reaches an instrument in Ardour. Rotanova
// sits on a MIDI track of its own; a second MIDI track holds the instrument and takes its
// input from the first track's MIDI output. (This is the routing the project's own tests
// play Rotanova through in Ardour.)

const TRACK = { width: 300, height: 150 };

function track(x, y, title, lines, colour) {
  const rows = lines
    .map(
      (line, i) =>
        `<rect x="${x + 16}" y="${y + 46 + i * 34}" width="${TRACK.width - 32}" height="26" rx="4" fill="${line.fill}"/>` +
        `<text x="${x + 28}" y="${y + 64 + i * 34}" class="slot" style="fill:${line.ink || '#0b1015'}">${line.text}</text>`,
    )
    .join('');
  return (
    `<rect x="${x}" y="${y}" width="${TRACK.width}" height="${TRACK.height}" rx="8" fill="#1a232d" stroke="${colour}" stroke-width="2"/>` +
    `<text x="${x + 16}" y="${y + 30}" class="title">${title}</text>` +
    rows
  );
}

export function ardourRouting() {
  const width = 860;
  const height = 330;
  const left = 40;
  const right = width - 40 - TRACK.width;
  const y = 70;
  const midiY = y + TRACK.height / 2;
  const svg = [
    `<text x="${width / 2}" y="36" class="head" text-anchor="middle">Ardour: Rotanova plays an instrument on another track</text>`,
    track(
      left,
      y,
      'MIDI track “Rotanova”',
      [
        { text: 'Plug-in: Rotanova', fill: '#35c2a1' },
        { text: 'its audio outputs stay silent', fill: '#232f3b', ink: '#b2bfcb' },
      ],
      '#35c2a1',
    ),
    track(
      right,
      y,
      'MIDI track “Drums”',
      [
        { text: 'Input: Rotanova (MIDI out)', fill: '#63b8ff' },
        { text: 'Plug-in: your instrument', fill: '#ffad7a' },
      ],
      '#63b8ff',
    ),
    `<path d="M${left + TRACK.width} ${midiY} L${right - 12} ${midiY}" stroke="#edf2f5" stroke-width="3"/>`,
    `<path d="M${right - 14} ${midiY - 8} L${right} ${midiY} L${right - 14} ${midiY + 8} z" fill="#edf2f5"/>`,
    `<text x="${(left + TRACK.width + right) / 2}" y="${midiY - 12}" class="wire" text-anchor="middle">MIDI</text>`,
    `<text x="${right + TRACK.width / 2}" y="${y + TRACK.height + 44}" class="out" text-anchor="middle">♪ the sound comes from here</text>`,
    `<text x="${left + TRACK.width / 2}" y="${y + TRACK.height + 44}" class="out muted" text-anchor="middle">no sound of its own</text>`,
    `<text x="${width / 2}" y="${height - 20}" class="foot" text-anchor="middle">Connect the input of the instrument's track to the output of Rotanova's track (the input button of its mixer strip).</text>`,
  ].join('');
  const html = `<!doctype html><html><head><style>
    body { margin: 0; background: #0b1015; }
    text { font-family: sans-serif; fill: #edf2f5; }
    .head { font-size: 19px; font-weight: bold; }
    .title { font-size: 16px; font-weight: bold; }
    .slot { font-size: 14px; fill: #0b1015; }
    .wire { font-size: 14px; font-weight: bold; }
    .out { font-size: 14px; }
    .muted { fill: #b2bfcb; }
    .foot { font-size: 13px; fill: #b2bfcb; }
  </style></head><body><svg xmlns="http://www.w3.org/2000/svg" width="${width}" height="${height}">${svg}</svg></body></html>`;
  return { html, width, height };
}
