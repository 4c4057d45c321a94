// The page's engines under Node, against the formats' sample files in
// tests/data (written by independent writers): good files open to the
// known plain text, each broken file is refused the way its format says.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { readFileSync, mkdtempSync, writeFileSync } from 'node:fs';
import { createHash } from 'node:crypto';
import { execFileSync } from 'node:child_process';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import sodiumModule from 'libsodium-wrappers-sumo';

import { ByteSource, readArchive, segmentData, splitStoredPath } from '../src/archive.js';
import { passwordBytes, decodeName } from '../src/codepage.js';
import { decryptCompat, PLAIN_TIR, strToInt } from '../src/compat.js';
import { crc32 } from '../src/crc32.js';
import { BadPasswordError, CorruptedError, TooCostlyError } from '../src/errors.js';
import { decryptStrong, KeyCache } from '../src/strong.js';
import { checkPassword, verifierCostIsSane } from '../src/vault.js';
import { zipParts } from '../src/zip.js';

const data = path.join(path.dirname(fileURLToPath(import.meta.url)), '..', '..', 'tests', 'data');
const sample = (...parts) => new Uint8Array(readFileSync(path.join(data, ...parts)));
const secret = passwordBytes('secret');
const text = (bytes) => new TextDecoder().decode(bytes);

await sodiumModule.ready;
const sodium = sodiumModule;

test('password bytes: Windows-1252 when every character has one, UTF-8 otherwise', () => {
  const cases = [
    ['secret', [0x73, 0x65, 0x63, 0x72, 0x65, 0x74]],
    ['caf\u00e9', [0x63, 0x61, 0x66, 0xe9]],
    ['\u20ac\u0178', [0x80, 0x9f]],
    ['\u65e5\u00e9', [0xe6, 0x97, 0xa5, 0xc3, 0xa9]],
    ['', []],
  ];
  for (const [password, bytes] of cases) assert.deepEqual([...passwordBytes(password)], bytes, password);
  assert.equal(decodeName(Uint8Array.of(0x63, 0xc3, 0xa9)), 'c\u00e9');
  assert.equal(decodeName(Uint8Array.of(0x63, 0xe9, 0x80)), 'c\u00e9\u20ac');
});

test('length fields read as the old integer parser does', () => {
  const cases = [['007', 7], [' 12', 12], ['-01', -1], ['$1F', 31], ['0x1', 1], ['12a', null],
                 ['', null], ['9\u00003', 9], ['x', null]];
  for (const [digits, value] of cases) {
    assert.equal(strToInt(Uint8Array.from(digits, (c) => c.charCodeAt(0))), value, digits);
  }
});

test('verifying and non-verifying samples open to their plain text', () => {
  const plain = text(sample('engine', 'hello.txt'));
  const cases = [
    ['hello.vlt', {}, 'hello.txt'],
    ['accent.vlt', {}, 'caf\u00e9.txt'],
    ['hello-nocheck.vlt', { tir: PLAIN_TIR, verif: null }, 'hello.txt'],
  ];
  for (const [file, options, name] of cases) {
    const opened = decryptCompat(sample('engine', file), secret, options);
    assert.equal(opened.name, name, file);
    assert.equal(text(opened.data), plain, file);
  }
});

test('broken verifying samples and a wrong password are refused as wrong passwords', () => {
  const cases = ['truncated-header.vlt', 'dotdot-name.vlt', 'slash-name.vlt', 'empty-name.vlt',
                 'zero-in-name.vlt', 'negative-length.vlt', 'long-verif-length.vlt'];
  for (const file of cases) {
    assert.throws(() => decryptCompat(sample('engine', file), secret), BadPasswordError, file);
  }
  assert.throws(() => decryptCompat(sample('engine', 'hello.vlt'), passwordBytes('Secret')),
                BadPasswordError);
});

test('a long file: only the first (n mod 65536) bytes of each 100000-byte block are enciphered', () => {
  // hello.vlt's header is followed by the short plain text; a long file's
  // raw tail of a full block must come out as it was stored.
  const bytes = sample('engine', 'hello.vlt');
  const header = bytes.length - sample('engine', 'hello.txt').length;
  const long = new Uint8Array(header + 250000);
  long.set(bytes.subarray(0, header));
  const stored = long.slice();
  const opened = decryptCompat(long, secret);
  assert.deepEqual(opened.data.subarray(34464, 100000), stored.subarray(header + 34464, header + 100000));
  assert.deepEqual(opened.data.subarray(134464, 200000), stored.subarray(header + 134464, header + 200000));
  assert.notDeepEqual(opened.data.subarray(200000, 250000), stored.subarray(header + 200000));
});

test('strong samples open to their plain text', () => {
  const plain = text(sample('strong', 'hello.txt'));
  const cases = [['hello.vlt', 'hello.txt'], ['accent.vlt', 'caf\u00e9.txt']];
  for (const [file, name] of cases) {
    const keys = new KeyCache(sodium, secret);
    const opened = decryptStrong(sodium, sample('strong', file), keys);
    assert.equal(opened.name, name, file);
    assert.equal(text(opened.data), plain, file);
  }
  const exact = decryptStrong(sodium, sample('strong', 'exact-chunk.vlt'), new KeyCache(sodium, secret));
  assert.equal(exact.name, 'exact chunk.bin');
  assert.equal(exact.data.length, 1 << 20);
});

test('broken strong samples are refused as their format says', () => {
  const cases = [
    ['truncated-header.vlt', BadPasswordError],
    ['unknown-version.vlt', BadPasswordError], // version 3
    ['huge-memory.vlt', TooCostlyError],
    ['huge-ops.vlt', TooCostlyError],
    ['tiny-memory.vlt', BadPasswordError],
    ['long-name-length.vlt', BadPasswordError],
    ['name-tagged-final.vlt', BadPasswordError],
    ['header-not-authenticated.vlt', BadPasswordError],
    ['dotdot-name.vlt', CorruptedError],
    ['slash-name.vlt', CorruptedError],
    ['empty-name.vlt', BadPasswordError], // a sealed name of 17 bytes: no room for a name
    ['zero-in-name.vlt', CorruptedError],
    ['no-final-tag.vlt', CorruptedError],
    ['missing-last-chunk.vlt', CorruptedError],
    ['trailing-bytes.vlt', CorruptedError],
  ];
  for (const [file, error] of cases) {
    assert.throws(() => decryptStrong(sodium, sample('strong', file), new KeyCache(sodium, secret)),
                  error, file);
  }
  assert.throws(() => decryptStrong(sodium, sample('strong', 'hello.vlt'),
                                    new KeyCache(sodium, passwordBytes('Secret'))), BadPasswordError);
});

test('the sample archive reads back to its files', async () => {
  const archive = await readArchive(new ByteSource([sample('archive', 'good.arc')]));
  assert.equal(text(archive.title), 'Sample title');
  assert.deepEqual(archive.entries.map((e) => e.path),
                   ['/vaultine-sample/docs/notes.txt', '/vaultine-sample/r\u00e9sum\u00e9.bin',
                    '/vaultine-sample/empty']);
  let lines = '';
  for (let i = 0; i < 1200; ++i) lines += `line ${String(i).padStart(5, '0')} of the sample\n`;
  const noise = Buffer.concat(Array.from({ length: 625 },
                                         (_, i) => createHash('sha256').update(String(i)).digest()));
  const source = new ByteSource([sample('archive', 'good.arc')]);
  assert.equal(text(await segmentData(source, archive.entries[0].chunks)), lines);
  assert.deepEqual(Buffer.from(await segmentData(source, archive.entries[1].chunks)), noise);
  assert.equal((await segmentData(source, archive.entries[2].chunks)).length, 0);
  // A size other than the listed one is damage.
  await assert.rejects(segmentData(source, archive.entries[0].chunks, lines.length - 1), CorruptedError);
});

test('broken sample archives are refused as corrupted', async () => {
  for (const file of ['bad-magic.arc', 'big-chunk.arc', 'big-raw-chunk.arc', 'huge-name.arc',
                      'huge-title.arc', 'negative-name.arc', 'no-end.arc', 'truncated.arc']) {
    await assert.rejects(async () => {
      const source = new ByteSource([sample('archive', file)]);
      const archive = await readArchive(source);
      for (const entry of archive.entries) await segmentData(source, entry.chunks);
    }, CorruptedError, file);
  }
  const dotdot = await readArchive(new ByteSource([sample('archive', 'dotdot.arc')]));
  for (const [entry, refused] of dotdot.entries.map((e, i) => [e, i < 2])) {
    if (refused) assert.throws(() => splitStoredPath(entry.path), CorruptedError, entry.path);
    else assert.deepEqual(splitStoredPath(entry.path), { folders: ['x'], name: 'safe.txt' });
  }
});

test('an archive cut into parts reads as the whole', async () => {
  const whole = sample('archive', 'good.arc');
  const parts = [whole.subarray(0, 7), whole.subarray(7, 9000), whole.subarray(9000)];
  const source = new ByteSource(parts);
  const archive = await readArchive(source);
  const again = new ByteSource([whole]);
  const reference = await readArchive(again);
  for (let i = 0; i < archive.entries.length; ++i) {
    assert.deepEqual(await segmentData(source, archive.entries[i].chunks),
                     await segmentData(again, reference.entries[i].chunks));
  }
});

test('the verifier title: the right password, a wrong one, a cost beyond the bound', () => {
  const title = sodium.crypto_pwhash_str(passwordBytes('caf\u00e9'), 1, 8192);
  const check = (t, password) => checkPassword(sodium, t, new KeyCache(sodium, passwordBytes(password)));
  assert.ok(check(title, 'caf\u00e9'));
  assert.ok(!check(title, 'cafe'));
  const costly = title.replace(/t=1,/, 't=5,');
  assert.ok(!verifierCostIsSane(costly));
  assert.ok(!check(costly, 'caf\u00e9'));
  assert.ok(!verifierCostIsSane(title.replace(/m=8,/, `m=${(1 << 20) + 1},`)));
});

test('CRC-32 known answers', () => {
  assert.equal(crc32(new TextEncoder().encode('123456789')), 0xcbf43926);
  assert.equal(crc32(new Uint8Array(0)), 0);
  const bytes = new TextEncoder().encode('The quick brown fox jumps over the lazy dog');
  assert.equal(crc32(bytes.subarray(5), crc32(bytes.subarray(0, 5))), 0x414fa339);
});

test('the ZIP reads back with an independent reader, folders and non-ASCII names kept, files private', async () => {
  const files = [
    { path: 'trip/photos/\u00e9t\u00e9 \u65e5.txt', bytes: new TextEncoder().encode('summer') },
    { path: 'trip/empty', bytes: new Uint8Array(0) },
    { path: 'top.bin', bytes: Uint8Array.from({ length: 70000 }, (_, i) => i * 7) },
  ];
  const date = ((2025 - 1980) << 25) | (6 << 21) | (15 << 16) | (12 << 11) | (34 << 5) | 28;
  const parts = zipParts(files.map((f) => ({ path: f.path, date, size: f.bytes.length,
                                             crc: crc32(f.bytes), data: f.bytes })));
  const dir = mkdtempSync(path.join(tmpdir(), 'vlt-zip-'));
  const zip = path.join(dir, 'all.zip');
  writeFileSync(zip, Buffer.from(await new Blob(parts).arrayBuffer()));
  const listing = JSON.parse(execFileSync('python3', ['-c', `
import json, sys, zipfile
z = zipfile.ZipFile(sys.argv[1])
assert z.testzip() is None
print(json.dumps([[i.filename, z.read(i).hex(), list(i.date_time), i.external_attr >> 16] for i in z.infolist()]))
`, zip]).toString());
  assert.deepEqual(listing.map((e) => e[0]), files.map((f) => f.path));
  listing.forEach((e, i) => assert.equal(e[1], Buffer.from(files[i].bytes).toString('hex')));
  assert.deepEqual(listing[0][2], [2025, 6, 15, 12, 34, 56]);
  // Unpacked, each file is a regular file that only its owner reads.
  listing.forEach((e) => assert.equal(e[3], 0o100600));
});
