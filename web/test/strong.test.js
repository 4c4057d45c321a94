// The strong format's version 2 and the key reuse of one batch, against the
// samples of tests/data/strong/v2 written by the independent writer
// (make_samples.py, which writes its multi-MiB samples here at run time):
// good files open to their contents, each broken one is refused as the
// format says, and a batch derives its key once.
import { test, after } from 'node:test';
import assert from 'node:assert/strict';
import { passwordBytes } from '../src/codepage.js';
import { BadPasswordError, CorruptedError, TooCostlyError } from '../src/errors.js';
import { decryptStrong, KeyCache } from '../src/strong.js';
import { largeSamples, pattern, sample, sodium, text, writeV2 } from './support.js';

const large = largeSamples();
after(() => large.remove());
const secret = passwordBytes('secret');
const hello = text(sample('hello.txt'));
const v2 = (name) => sample('v2', name);

test('version-2 samples open to their contents, all with one derivation', () => {
  const cases = [
    [v2('hello.vlt'), 'hello.txt', hello],
    [v2('empty.vlt'), 'empty.txt', ''],
    [v2('accent.vlt'), 'caf\u00e9.txt', hello],
    [v2('utf8-name.vlt'), '\u00e9t\u00e9 \u65e5\u672c.txt', hello],
    [v2('exact-chunk.vlt'), 'exact chunk.bin', pattern(1 << 20)],
    [large.read('several-chunks.vlt'), 'several chunks.bin', large.read('several-chunks.bin')],
  ];
  const keys = new KeyCache(sodium, secret);
  for (const [bytes, name, contents] of cases) {
    const opened = decryptStrong(sodium, bytes, keys);
    assert.equal(opened.name, name);
    if (typeof contents === 'string') assert.equal(text(opened.data), contents, name);
    else assert.ok(Buffer.from(opened.data).equals(Buffer.from(contents)), name);
  }
  assert.equal(keys.derivations, 1);
  assert.equal(keys.size, 1);
});

// [file, refusal, whether a fresh cache derives before refusing]
const broken = [
  ['truncated-header.vlt', BadPasswordError, false],
  ['version-3.vlt', BadPasswordError, false],
  ['reserved-not-zero.vlt', BadPasswordError, false],
  ['huge-memory.vlt', TooCostlyError, false],
  ['huge-ops.vlt', TooCostlyError, false],
  ['tiny-memory.vlt', BadPasswordError, false],
  ['empty-name.vlt', BadPasswordError, false],
  ['long-name-length.vlt', BadPasswordError, false],
  ['name-flag-0.vlt', BadPasswordError, true],
  ['name-flag-1.vlt', BadPasswordError, true],
  ['header-not-authenticated.vlt', BadPasswordError, true],
  ['changed-nonce-prefix.vlt', BadPasswordError, true],
  ['dotdot-name.vlt', CorruptedError, true],
  ['zero-in-name.vlt', CorruptedError, true],
  ['swapped-chunk.vlt', CorruptedError, true],
  ['changed-byte.vlt', CorruptedError, true],
  ['last-sealed-as-not-last.vlt', CorruptedError, true],
  ['missing-last-chunk.vlt', CorruptedError, true],
  ['trailing-bytes.vlt', CorruptedError, true],
  ['reordered-chunks.vlt', CorruptedError, true],
  ['cut-at-chunk.vlt', CorruptedError, true],
  ['early-last-flag.vlt', CorruptedError, true],
];
const largeOnes = ['reordered-chunks.vlt', 'cut-at-chunk.vlt', 'early-last-flag.vlt'];

test('broken version-2 samples are refused as their format says, with a new key or the batch\'s', () => {
  const batch = new KeyCache(sodium, secret);
  decryptStrong(sodium, v2('hello.vlt'), batch);
  for (const [file, refusal, derives] of broken) {
    const bytes = largeOnes.includes(file) ? large.read(file) : v2(file);
    const fresh = new KeyCache(sodium, secret);
    assert.throws(() => decryptStrong(sodium, bytes, fresh), refusal, file);
    assert.equal(fresh.derivations, derives ? 1 : 0, file);
    assert.throws(() => decryptStrong(sodium, bytes, batch), refusal, `${file} with the batch's key`);
  }
  assert.equal(batch.derivations, 1);
  assert.equal(batch.size, 1);
  assert.throws(() => decryptStrong(sodium, v2('hello.vlt'), new KeyCache(sodium, passwordBytes('Secret'))),
                BadPasswordError);
});

test('a file copying the batch\'s salt opens nothing without the key, and only an opened name keeps a key', () => {
  const keys = new KeyCache(sodium, secret);
  const good = v2('hello.vlt');
  decryptStrong(sodium, good, keys);
  // Sealed under the batch's salt and cost with another password's key.
  const forged = writeV2({ password: passwordBytes('mallory'), salt: good.subarray(25, 41),
                           name: 'hello.txt', data: new TextEncoder().encode('forged') });
  assert.throws(() => decryptStrong(sodium, forged, keys), BadPasswordError);
  assert.equal(keys.derivations, 1);
  // The same salt with another cost is another key: derived, refused, not
  // kept, so derived again.
  const otherCost = Uint8Array.from(good);
  otherCost[9] = 2;
  assert.throws(() => decryptStrong(sodium, otherCost, keys), BadPasswordError);
  assert.throws(() => decryptStrong(sodium, otherCost, keys), BadPasswordError);
  assert.equal(keys.derivations, 3);
  assert.equal(keys.size, 1);
  // A wrong password's key is never kept either.
  const wrong = new KeyCache(sodium, passwordBytes('Secret'));
  for (let i = 0; i < 2; ++i) assert.throws(() => decryptStrong(sodium, good, wrong), BadPasswordError);
  assert.equal(wrong.derivations, 2);
  assert.equal(wrong.size, 0);
  // The batch's own files still open with the kept key.
  assert.equal(decryptStrong(sodium, v2('accent.vlt'), keys).name, 'caf\u00e9.txt');
  assert.equal(keys.derivations, 3);
});

test('the cache keeps four keys, the least recently used going first; forget() wipes them and the password', () => {
  const password = passwordBytes('secret');
  const files = Array.from({ length: 5 }, (_, i) => writeV2({
    password, salt: new Uint8Array(16).fill(i + 1), name: `f${i}.txt`, data: Uint8Array.of(i) }));
  const keys = new KeyCache(sodium, password);
  const open = (i) => assert.deepEqual([...decryptStrong(sodium, files[i], keys).data], [i]);
  for (const i of [0, 1, 2, 3, 0]) open(i);
  assert.equal(keys.derivations, 4);
  open(4); // the fifth key: file 1's goes
  assert.equal(keys.size, 4);
  open(0);
  assert.equal(keys.derivations, 5);
  open(1);
  assert.equal(keys.derivations, 6);

  const held = [...keys.keys.values()];
  keys.forget();
  assert.equal(keys.size, 0);
  assert.ok(held.every((key) => key.every((b) => b === 0)), 'keys wiped');
  assert.ok(keys.password.every((b) => b === 0), 'the cache\'s password wiped');
  assert.deepEqual([...password], [...passwordBytes('secret')], 'the caller\'s bytes are its own');
});

test('version-1 and version-2 files of one reader: one key each', () => {
  const keys = new KeyCache(sodium, secret);
  for (const [bytes, name] of [[sample('hello.vlt'), 'hello.txt'], [v2('hello.vlt'), 'hello.txt'],
                               [sample('accent.vlt'), 'caf\u00e9.txt'], [v2('accent.vlt'), 'caf\u00e9.txt']]) {
    const opened = decryptStrong(sodium, bytes, keys);
    assert.equal(opened.name, name);
    assert.equal(text(opened.data), hello);
  }
  assert.equal(keys.derivations, 2);
});
