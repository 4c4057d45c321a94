// What the strong-format tests share: the sample files, the multi-MiB
// samples the independent writer writes at run time, a minimal version-2
// writer for files the samples cannot hold (other salts, other passwords),
// a stand-alone archive around given files, and a libsodium that counts and
// records its Argon2id derivations.
import { execFileSync } from 'node:child_process';
import { mkdtempSync, readFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import sodiumModule from 'libsodium-wrappers-sumo';

await sodiumModule.ready;
export const sodium = sodiumModule;

const strongData = path.join(path.dirname(fileURLToPath(import.meta.url)), '..', '..', 'tests', 'data',
                             'strong');
export const sample = (...parts) => new Uint8Array(readFileSync(path.join(strongData, ...parts)));
export const text = (bytes) => new TextDecoder().decode(bytes);

// Writes the multi-MiB version-2 samples into a temporary folder and
// returns a reader of them and a function that removes the folder.
export function largeSamples() {
  const dir = mkdtempSync(path.join(tmpdir(), 'vlt-strong-v2-'));
  execFileSync('python3', [path.join(strongData, 'make_samples.py'), '--large', dir]);
  return {
    read: (name) => new Uint8Array(readFileSync(path.join(dir, name))),
    remove: () => rmSync(dir, { recursive: true, force: true }),
  };
}

// byte i = (i * 7) mod 251, the samples' data pattern.
export function pattern(size) {
  return Uint8Array.from({ length: size }, (_, i) => (i * 7) % 251);
}

// A one-chunk version-2 file (data under 1 MiB) for `password` (bytes), with
// the lowest cost unless told.
export function writeV2({ password, salt, name, data, ops = 1, mem = 8192 }) {
  const key = sodium.crypto_pwhash(32, password, salt, ops, mem, sodium.crypto_pwhash_ALG_ARGON2ID13);
  const nameBytes = new TextEncoder().encode(name);
  const head = new Uint8Array(69);
  head.set(new TextEncoder().encode('VLTSTRG'));
  head.set([2, 2], 7);
  const view = new DataView(head.buffer);
  view.setBigUint64(9, BigInt(ops), true);
  view.setBigUint64(17, BigInt(mem), true);
  head.set(salt, 25);
  const prefix = sodium.randombytes_buf(16);
  head.set(prefix, 41);
  view.setUint32(65, nameBytes.length + 16, true);
  const nonce = (flag) => Uint8Array.from([...prefix, 0, 0, 0, 0, 0, 0, 0, flag]);
  const sealedName = sodium.crypto_aead_xchacha20poly1305_ietf_encrypt(nameBytes, head, null, nonce(2), key);
  const sealedData = sodium.crypto_aead_xchacha20poly1305_ietf_encrypt(data, null, null, nonce(1), key);
  return Uint8Array.from([...head, ...sealedName, ...sealedData]);
}

export function title(bytes) {
  const length = 69 + new DataView(bytes.buffer, bytes.byteOffset + 65, 4).getUint32(0, true);
  return `$vltstrg$${sodium.to_base64(bytes.subarray(0, length), sodium.base64_variants.ORIGINAL_NO_PADDING)}`;
}

// A stand-alone archive (docs/formats/archive.md) with `title`, a file list
// and `files` ([{ path, data }]) stored as raw pieces.
export function archiveOf(title, files) {
  const out = [];
  const int32 = (value) => {
    const b = new Uint8Array(4);
    new DataView(b.buffer).setInt32(0, value, true);
    out.push(b);
  };
  const bytes = (b) => out.push(b);
  const textField = (t) => {
    const b = new TextEncoder().encode(t);
    int32(b.length);
    bytes(b);
  };
  const entry = (name, data) => {
    textField(name);
    int32(0); // date
    bytes(Uint8Array.of(0x45, 0x43, 0x32, 0));
    for (let at = 0; at < data.length; at += 16384) {
      const piece = data.subarray(at, at + 16384);
      int32(-piece.length);
      bytes(piece);
    }
    int32(0);
  };
  textField(title);
  int32(files.reduce((sum, f) => sum + f.data.length, 0));
  int32(files.length);
  entry('FILE:LIST', new TextEncoder().encode(files.map((f) => `${f.path}\t0=${f.data.length}\r\n`).join('')));
  for (const file of files) entry(file.path, file.data);
  int32(0);
  const whole = new Uint8Array(out.reduce((sum, b) => sum + b.length, 0));
  out.reduce((at, b) => (whole.set(b, at), at + b.length), 0);
  return whole;
}

// libsodium whose crypto_pwhash calls are recorded: `keys` holds every key
// it returned (to check they were wiped).
export function countingSodium() {
  const keys = [];
  const proxy = new Proxy(sodium, {
    get(target, property) {
      if (property !== 'crypto_pwhash') return target[property];
      return (...args) => {
        const key = target.crypto_pwhash(...args);
        keys.push(key);
        return key;
      };
    },
  });
  return { sodium: proxy, keys };
}
