// The generator module the page embeds (the plug-in's reader and generators in WebAssembly) reads
// the engine documents the page writes and answers by the plug-in's rules.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { drawingFrom, generator, generatorReading, loadGenerator } from '../../src/model/generator-module.js';

const pattern = (module, ring, steps) =>
  Array.from({ length: steps }, (_, step) => (module.ringHitAt(ring, step) ? 'x' : '.')).join('');

test('the module loads once, synchronously or not, and reads documents', async () => {
  const module = generator();
  assert.equal(await loadGenerator(), module, 'one instance');
  const text = [
    'rotanova 1',
    'stepsPerBar 16',
    'lengths banks=1 seq=',
    'ring note=36 hits=4 steps=16 rotation=0',
    'ring note=38 hits=3 steps=8 rotation=2 velocity=0.5 accent=0.5',
    'ring note=42 hits=5 steps=24',
    '',
  ].join('\n');
  generatorReading(text);
  assert.equal(pattern(module, 0, 16), 'x...x...x...x...');
  assert.equal(pattern(module, 1, 16), 'x.x..x..x.x..x..');
  assert.equal(module.ringHitAt(3, 0), 0, 'no fourth ring');
  assert.equal(module.cycleLength(), 32, 'whole bars for the longest ring');
  assert.equal(module.hitVelocity(1, 0), 64, 'on the beat: the velocity');
  assert.equal(module.hitVelocity(1, 1), 32, 'off the beat: softer by the accent');
  assert.equal(module.euclideanHit(3, 8, 3, 0), 1);
  assert.equal(module.euclideanHit(8, 8, 3, 0), 0, 'past the steps');
});

test('velocity ranges draw from the source the page gives', () => {
  const module = generatorReading('rotanova 1\nring note=36 hits=4 velocity=0.2 velocityTo=1 accent=0 accentTo=0.5\n');
  const draws =
    (...values) =>
    () =>
      values.shift();
  assert.equal(
    drawingFrom(draws(0), () => module.hitVelocity(0, 0)),
    25,
  );
  assert.equal(
    drawingFrom(draws(0.5), () => module.hitVelocity(0, 0)),
    76,
  );
  assert.equal(
    drawingFrom(draws(0.5, 0.5), () => module.hitVelocity(0, 1)),
    57,
    'then the accent range, off the beat',
  );
});

test('a text that is no engine document leaves the default state', () => {
  const module = generatorReading('rotanova 1\nring note=36 hits=4\n');
  assert.equal(module.ringHitAt(0, 0), 1);
  generatorReading('not a document\nring note=36 hits=4\n');
  assert.equal(module.ringHitAt(0, 0), 0);
  assert.equal(module.cycleLength(), 16);
});
