// The stand-alone strong title ("$vltstrg$" and the unpadded base64 of a
// strong file's first 69 + L bytes) against the samples of
// tests/data/strong/v2, and the page's flow of check and decryption, which
// derives the key once for the title and all the files.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { passwordBytes } from '../src/codepage.js';
import { crc32 } from '../src/crc32.js';
import { decryptStrong, KeyCache } from '../src/strong.js';
import { checkPassword, openVault, unlockFiles } from '../src/vault.js';
import { archiveOf, countingSodium, pattern, sample, sodium, text } from './support.js';

const titleOf = (name) => text(sample('v2', name)).trim();
const v2 = (name) => sample('v2', name);
const NO_PADDING = sodium.base64_variants.ORIGINAL_NO_PADDING;

test('the title: right and wrong passwords, a forged title, the key kept for the batch', () => {
  const cases = [
    ['title-v2.txt', 'secret', true],
    ['title-v1.txt', 'secret', true],
    ['title-v2.txt', 'Secret', false],
    ['title-v1.txt', 'Secret', false],
    ['title-forged.txt', 'secret', false],
  ];
  for (const [file, password, right] of cases) {
    const keys = new KeyCache(sodium, passwordBytes(password));
    assert.equal(checkPassword(sodium, titleOf(file), keys), right, `${file} ${password}`);
    assert.equal(keys.derivations, 1, `${file} ${password}`);
    assert.equal(keys.size, right ? 1 : 0, `${file} ${password}`);
  }
  // The key that opened the title opens the files of its batch.
  for (const [file, batch] of [['title-v2.txt', ['v2/hello.vlt', 'v2/accent.vlt', 'v2/empty.vlt']],
                               ['title-v1.txt', ['hello.vlt', 'accent.vlt', 'exact-chunk.vlt']]]) {
    const keys = new KeyCache(sodium, passwordBytes('secret'));
    assert.ok(checkPassword(sodium, titleOf(file), keys));
    for (const name of batch) decryptStrong(sodium, sample(...name.split('/')), keys);
    assert.equal(keys.derivations, 1, file);
  }
});

test('a title out of bounds or malformed matches no password and derives nothing', () => {
  const good = titleOf('title-v2.txt');
  const bytes = sodium.from_base64(good.slice('$vltstrg$'.length), NO_PADDING);
  const encode = (b) => `$vltstrg$${sodium.to_base64(b, NO_PADDING)}`;
  const changed = (at, values) => {
    const copy = Uint8Array.from(bytes);
    copy.set(values, at);
    return encode(copy);
  };
  const cases = [
    ['5 passes', changed(9, [5])],
    ['2 GiB of memory', changed(17, [0, 0, 0, 0x80])],
    ['4 KiB of memory', changed(17, [0, 0x10])],
    ['version 3', changed(7, [3])],
    ['other key derivation', changed(8, [1])],
    ['reserved byte', changed(64, [1])],
    ['L = 16', changed(65, [16, 0])],
    ['L = 65553', changed(65, [0x11, 0, 1])],
    ['one byte short', encode(bytes.subarray(0, bytes.length - 1))],
    ['one byte more', encode(Uint8Array.from([...bytes, 0]))],
    ['header only', encode(bytes.subarray(0, 69))],
    ['padding', `${good}==`],
    ['a space', `${good.slice(0, 20)} ${good.slice(20)}`],
    ['URL-safe letter', `${good.slice(0, 20)}-${good.slice(21)}`],
    ['nothing', '$vltstrg$'],
    ['too long to decode', `$vltstrg$${'A'.repeat(90000)}`],
    ['other case', good.replace('$vltstrg$', '$VLTSTRG$')],
    ['no prefix', good.slice('$vltstrg$'.length)],
    ['plain title', 'Sample title'],
  ];
  assert.ok(checkPassword(sodium, good, new KeyCache(sodium, passwordBytes('secret'))));
  for (const [label, title] of cases) {
    const keys = new KeyCache(sodium, passwordBytes('secret'));
    assert.equal(checkPassword(sodium, title, keys), false, label);
    assert.equal(keys.derivations, 0, label);
  }
});

test('the page\'s flow: one derivation for the title and all files, keys wiped, a wrong password opens nothing',
     async () => {
  const pages = [
    ['version 2', 'title-v2.txt', ['v2/hello.vlt', 'v2/accent.vlt', 'v2/utf8-name.vlt', 'v2/empty.vlt',
                                   'v2/exact-chunk.vlt'], 1],
    ['version 1', 'title-v1.txt', ['hello.vlt', 'accent.vlt'], 1],
    ['two batches', 'title-v2.txt', ['v2/hello.vlt', 'hello.vlt', 'v2/accent.vlt', 'accent.vlt'], 2],
    ['forged title', 'title-forged.txt', ['v2/hello.vlt'], 0],
  ];
  const plain = sample('hello.txt');
  const contents = {
    'hello.txt': plain, 'caf\u00e9.txt': plain, '\u00e9t\u00e9 \u65e5\u672c.txt': plain,
    'empty.txt': new Uint8Array(0), 'exact chunk.bin': pattern(1 << 20),
  };
  for (const [label, title, names, derivations] of pages) {
    const files = names.map((name, i) => ({ path: `trip/Vlt~00000${i + 1}.tmp`,
                                            data: sample(...name.split('/')) }));
    const archive = archiveOf(titleOf(title), files);
    const vault = await openVault([archive], archive.length, crc32(archive));
    for (const password of ['secret', 'Secret']) {
      const counting = countingSodium();
      const results = [];
      const unlocked = await unlockFiles(counting.sodium, vault, password, (r) => results.push(r));
      const right = password === 'secret' && derivations > 0;
      assert.equal(unlocked, right, `${label}, ${password}`);
      assert.equal(counting.keys.length, right ? derivations : 1, `${label}, ${password}: derivations`);
      assert.ok(counting.keys.every((key) => key.every((b) => b === 0)), `${label}, ${password}: keys wiped`);
      if (!right) {
        assert.deepEqual(results, [], `${label}, ${password}`);
        continue;
      }
      assert.equal(results.length, names.length, label);
      for (const result of results) {
        assert.ok(!result.error, `${label}: ${result.path} ${result.error}`);
        assert.ok(Buffer.from(result.data).equals(Buffer.from(contents[result.name])), `${label}: ${result.name}`);
        assert.equal(result.path, `trip/${result.name}`);
      }
    }
  }
});
