// Reader of the strong format: Argon2id turns the password into a key and
// crypto_secretstream_xchacha20poly1305 opens the name message (with the
// 69 header bytes as additional data) and then the data in 1 MiB messages,
// the last one tagged final. Layout and rules: docs/strong-format.md.
// `sodium` is libsodium's JavaScript build (libsodium-wrappers-sumo), ready.
import { decodeName, isPlainFileName } from './codepage.js';
import { BadPasswordError, CorruptedError, TooCostlyError } from './errors.js';

export const MAGIC = [0x56, 0x4c, 0x54, 0x53, 0x54, 0x52, 0x47]; // "VLTSTRG"
const VERSION = 1;
const ALGORITHM_ARGON2ID13 = 2;
const PREFIX_SIZE = 69;
const TAG_SIZE = 17;
const CHUNK_SIZE = 1 << 20;
const MAX_NAME_SIZE = 64 * 1024;
export const MAX_OPS_LIMIT = 4;
export const MAX_MEM_LIMIT = 2 ** 30;
const MIN_OPS_LIMIT = 1;
const MIN_MEM_LIMIT = 8192;

export function hasStrongMagic(bytes) {
  return bytes.length >= MAGIC.length + 1 && MAGIC.every((b, i) => bytes[i] === b);
}

function uint64(bytes, at) {
  const view = new DataView(bytes.buffer, bytes.byteOffset + at, 8);
  return view.getUint32(0, true) + view.getUint32(4, true) * 2 ** 32;
}

// Keys derived for one password, by salt and cost: the files of one build
// share a salt, so Argon2id runs once for all of them. forget() wipes them.
export class KeyCache {
  constructor(sodium, password) {
    this.sodium = sodium;
    this.password = password;
    this.keys = new Map();
  }

  key(salt, ops, mem) {
    const id = `${this.sodium.to_hex(salt)}:${ops}:${mem}`;
    let key = this.keys.get(id);
    if (!key) {
      key = this.sodium.crypto_pwhash(32, this.password, salt, ops, mem,
                                      this.sodium.crypto_pwhash_ALG_ARGON2ID13);
      this.keys.set(id, key);
    }
    return key;
  }

  forget() {
    for (const key of this.keys.values()) this.sodium.memzero(key);
    this.keys.clear();
  }
}

// Decrypts a whole strong file held in `bytes`. Returns the stored name and
// the plain data. Throws BadPasswordError until the name has opened (the
// format cannot tell a wrong password from damage before that),
// CorruptedError after it, TooCostlyError for a cost beyond the bound.
export function decryptStrong(sodium, bytes, keys) {
  if (bytes.length < PREFIX_SIZE || !hasStrongMagic(bytes) || bytes[7] !== VERSION ||
      bytes[8] !== ALGORITHM_ARGON2ID13) {
    throw new BadPasswordError('header');
  }
  const ops = uint64(bytes, 9);
  const mem = uint64(bytes, 17);
  if (ops > MAX_OPS_LIMIT || mem > MAX_MEM_LIMIT) throw new TooCostlyError();
  if (ops < MIN_OPS_LIMIT || mem < MIN_MEM_LIMIT) throw new BadPasswordError('cost');
  const sealedName = new DataView(bytes.buffer, bytes.byteOffset + 65, 4).getUint32(0, true);
  if (sealedName <= TAG_SIZE || sealedName > MAX_NAME_SIZE + TAG_SIZE ||
      PREFIX_SIZE + sealedName > bytes.length) {
    throw new BadPasswordError('name length');
  }
  const key = keys.key(bytes.subarray(25, 41), ops, mem);
  let state;
  let opened;
  try {
    state = sodium.crypto_secretstream_xchacha20poly1305_init_pull(bytes.subarray(41, 65), key);
    opened = sodium.crypto_secretstream_xchacha20poly1305_pull(
      state, bytes.subarray(PREFIX_SIZE, PREFIX_SIZE + sealedName), bytes.subarray(0, PREFIX_SIZE));
  } catch {
    opened = false;
  }
  if (!opened || opened.tag !== sodium.crypto_secretstream_xchacha20poly1305_TAG_MESSAGE) {
    throw new BadPasswordError('name message');
  }
  const name = decodeName(opened.message);
  if (!isPlainFileName(name) || opened.message.includes(0)) throw new CorruptedError('stored name');

  const sealedChunk = CHUNK_SIZE + TAG_SIZE;
  const sealedData = bytes.length - PREFIX_SIZE - sealedName;
  const messages = Math.floor(sealedData / sealedChunk) + 1;
  const plainSize = sealedData - TAG_SIZE * messages;
  if (plainSize < 0 || sealedData % sealedChunk < TAG_SIZE) throw new CorruptedError('data length');
  const data = new Uint8Array(plainSize);
  for (let k = 0, at = PREFIX_SIZE + sealedName; k < messages; ++k) {
    const last = k === messages - 1;
    const sealed = bytes.subarray(at, last ? bytes.length : at + sealedChunk);
    at += sealed.length;
    let chunk;
    try {
      chunk = sodium.crypto_secretstream_xchacha20poly1305_pull(state, sealed);
    } catch {
      chunk = false;
    }
    const tag = last ? sodium.crypto_secretstream_xchacha20poly1305_TAG_FINAL
                     : sodium.crypto_secretstream_xchacha20poly1305_TAG_MESSAGE;
    if (!chunk || chunk.tag !== tag) throw new CorruptedError('data message');
    data.set(chunk.message, k * CHUNK_SIZE);
  }
  return { name, data };
}
