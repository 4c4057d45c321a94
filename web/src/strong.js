// Reader of the strong format, versions 1 and 2 (docs/strong-format.md), and
// the stand-alone title check that rests on it. Argon2id turns the password
// into a key. Version 1 opens the name message (the 69 header bytes as its
// additional data) and the 1 MiB data chunks with
// crypto_secretstream_xchacha20poly1305, chained, the last tagged final.
// Version 2 seals each on its own with crypto_aead_xchacha20poly1305_ietf
// under the nonce P || chunk index (7 bytes) || flag (2 name, 1 last chunk,
// 0 other chunks), P being the file's 16-byte nonce prefix: a chunk moved,
// swapped from another file or re-flagged does not open.
// `sodium` is libsodium's JavaScript build (libsodium-wrappers-sumo), ready.
import { decodeName, isPlainFileName } from './codepage.js';
import { BadPasswordError, CorruptedError, TooCostlyError } from './errors.js';

export const MAGIC = [0x56, 0x4c, 0x54, 0x53, 0x54, 0x52, 0x47]; // "VLTSTRG"
const ALGORITHM_ARGON2ID13 = 2;
const PREFIX_SIZE = 69;
const CHUNK_SIZE = 1 << 20;
const MAX_NAME_SIZE = 64 * 1024;
// What sealing adds to a message, by version.
const ABYTES = [0, 17, 16];
export const MAX_OPS_LIMIT = 4;
export const MAX_MEM_LIMIT = 2 ** 30;
const MIN_OPS_LIMIT = 1;
const MIN_MEM_LIMIT = 8192;
const NAME_FLAG = 2;
const LAST_FLAG = 1;
const DATA_FLAG = 0;
const MAX_KEYS = 4;

export const STRONG_TITLE_PREFIX = '$vltstrg$';
// The longest title's base64: a header with the longest version-1 name.
const MAX_TITLE_BASE64 = Math.ceil(((PREFIX_SIZE + MAX_NAME_SIZE + ABYTES[1]) * 4) / 3);

export function hasStrongMagic(bytes) {
  return bytes.length >= MAGIC.length + 1 && MAGIC.every((b, i) => bytes[i] === b);
}

function uint64(bytes, at) {
  const view = new DataView(bytes.buffer, bytes.byteOffset + at, 8);
  return view.getUint32(0, true) + view.getUint32(4, true) * 2 ** 32;
}

// Keys derived from one password during one batch (the page's title check
// and its files), by salt and cost: files sharing a salt cost one Argon2id
// run. A key is kept only once a name message has opened with it, so a file
// that copies a salt gains nothing (its own name must still open); at most
// MAX_KEYS are kept, the least recently used goes. The cache holds its own
// copy of the password; forget() wipes it and the keys. `derivations`
// counts the Argon2id runs, for the tests.
export class KeyCache {
  constructor(sodium, password) {
    this.sodium = sodium;
    this.password = Uint8Array.from(password);
    this.keys = new Map();
    this.derivations = 0;
  }

  get size() {
    return this.keys.size;
  }

  // Returns open(key) for the kept key of this salt and cost, or for a new
  // one, which is kept when open returned a result and wiped when not.
  withKey(salt, ops, mem, open) {
    const id = `${this.sodium.to_hex(salt)}:${ops}:${mem}`;
    const kept = this.keys.get(id);
    if (kept) {
      this.keys.delete(id);
      this.keys.set(id, kept);
      return open(kept);
    }
    const key = this.sodium.crypto_pwhash(32, this.password, salt, ops, mem,
                                          this.sodium.crypto_pwhash_ALG_ARGON2ID13);
    ++this.derivations;
    let result = null;
    try {
      result = open(key);
    } finally {
      if (result) this.keep(id, key);
      else this.sodium.memzero(key);
    }
    return result;
  }

  keep(id, key) {
    this.keys.set(id, key);
    for (const [oldest, old] of this.keys) {
      if (this.keys.size <= MAX_KEYS) break;
      this.sodium.memzero(old);
      this.keys.delete(oldest);
    }
  }

  forget() {
    for (const key of this.keys.values()) this.sodium.memzero(key);
    this.keys.clear();
    this.sodium.memzero(this.password);
  }
}

// The header's fields, checked before anything is derived or allocated. A
// fault is BadPasswordError (before the name opens, damage cannot be told
// from a wrong password) or TooCostlyError for a cost beyond the bound.
function readHeader(bytes) {
  const version = bytes[7];
  if (bytes.length < PREFIX_SIZE || !hasStrongMagic(bytes) || (version !== 1 && version !== 2) ||
      bytes[8] !== ALGORITHM_ARGON2ID13) {
    throw new BadPasswordError('header');
  }
  const ops = uint64(bytes, 9);
  const mem = uint64(bytes, 17);
  if (ops > MAX_OPS_LIMIT || mem > MAX_MEM_LIMIT) throw new TooCostlyError();
  if (ops < MIN_OPS_LIMIT || mem < MIN_MEM_LIMIT) throw new BadPasswordError('cost');
  if (version === 2 && bytes.subarray(57, 65).some((b) => b !== 0)) {
    throw new BadPasswordError('reserved bytes');
  }
  const abytes = ABYTES[version];
  const sealedName = new DataView(bytes.buffer, bytes.byteOffset + 65, 4).getUint32(0, true);
  if (sealedName <= abytes || sealedName > MAX_NAME_SIZE + abytes) {
    throw new BadPasswordError('name length');
  }
  return { version, abytes, ops, mem, salt: bytes.subarray(25, 41), sealedName };
}

// A version-2 nonce: the file's prefix P, the index, the flag.
function nonce(bytes, index, flag) {
  const out = new Uint8Array(24);
  out.set(bytes.subarray(41, 57));
  for (let k = 0, rest = index; k < 7; ++k, rest = Math.floor(rest / 256)) out[16 + k] = rest % 256;
  out[23] = flag;
  return out;
}

// Opens the name message with `key`: { message, key, state (version 1) },
// or null when it does not open.
function openName(sodium, bytes, header, key) {
  const sealed = bytes.subarray(PREFIX_SIZE, PREFIX_SIZE + header.sealedName);
  const ad = bytes.subarray(0, PREFIX_SIZE);
  try {
    if (header.version === 1) {
      const state = sodium.crypto_secretstream_xchacha20poly1305_init_pull(bytes.subarray(41, 65), key);
      const opened = sodium.crypto_secretstream_xchacha20poly1305_pull(state, sealed, ad);
      if (!opened || opened.tag !== sodium.crypto_secretstream_xchacha20poly1305_TAG_MESSAGE) return null;
      return { message: opened.message, key, state };
    }
    return { message: sodium.crypto_aead_xchacha20poly1305_ietf_decrypt(
      null, sealed, ad, nonce(bytes, 0, NAME_FLAG), key), key };
  } catch {
    return null;
  }
}

// Opens data chunk `index` (the last one when `last`): its plain bytes, or
// null when it does not open.
function openChunk(sodium, bytes, header, opened, index, sealed, last) {
  try {
    if (header.version === 1) {
      const chunk = sodium.crypto_secretstream_xchacha20poly1305_pull(opened.state, sealed);
      const tag = last ? sodium.crypto_secretstream_xchacha20poly1305_TAG_FINAL
                       : sodium.crypto_secretstream_xchacha20poly1305_TAG_MESSAGE;
      return chunk && chunk.tag === tag ? chunk.message : null;
    }
    return sodium.crypto_aead_xchacha20poly1305_ietf_decrypt(
      null, sealed, null, nonce(bytes, index, last ? LAST_FLAG : DATA_FLAG), opened.key);
  } catch {
    return null;
  }
}

// Decrypts a whole strong file held in `bytes` with the keys of `keys` (a
// KeyCache). Returns the stored name and the plain data. Throws
// BadPasswordError until the name has opened, CorruptedError after it,
// TooCostlyError for a cost beyond the bound.
export function decryptStrong(sodium, bytes, keys) {
  const header = readHeader(bytes);
  const dataStart = PREFIX_SIZE + header.sealedName;
  if (dataStart > bytes.length) throw new BadPasswordError('name length');
  const opened = keys.withKey(header.salt, header.ops, header.mem,
                              (key) => openName(sodium, bytes, header, key));
  if (!opened) throw new BadPasswordError('name message');
  const name = decodeName(opened.message);
  if (!isPlainFileName(name) || opened.message.includes(0)) throw new CorruptedError('stored name');

  // Full sealed chunks, then a shorter last one (at least its tag).
  const sealedChunk = CHUNK_SIZE + header.abytes;
  const sealedData = bytes.length - dataStart;
  const count = Math.floor(sealedData / sealedChunk) + 1;
  if (sealedData % sealedChunk < header.abytes) throw new CorruptedError('data length');
  const data = new Uint8Array(sealedData - header.abytes * count);
  for (let index = 0, at = dataStart; index < count; ++index) {
    const last = index === count - 1;
    const sealed = bytes.subarray(at, last ? bytes.length : at + sealedChunk);
    at += sealed.length;
    const chunk = openChunk(sodium, bytes, header, opened, index, sealed, last);
    if (!chunk) throw new CorruptedError('data message');
    data.set(chunk, index * CHUNK_SIZE);
  }
  return { name, data };
}

// The stand-alone title check: true when `title` is "$vltstrg$" and the
// unpadded base64 of a strong file's first 69 + L bytes (header, L, name
// message) whose name message opens with the key of `keys`' password for
// the title's salt and cost. That key stays in `keys` for the files of the
// batch. A title out of bounds (length, L, cost) is false for every
// password, without deriving.
export function strongTitleOpens(sodium, title, keys) {
  if (!title.startsWith(STRONG_TITLE_PREFIX)) return false;
  const text = title.slice(STRONG_TITLE_PREFIX.length);
  if (text.length > MAX_TITLE_BASE64 || !/^[A-Za-z0-9+/]+$/.test(text)) return false;
  let bytes;
  let header;
  try {
    bytes = sodium.from_base64(text, sodium.base64_variants.ORIGINAL_NO_PADDING);
    header = readHeader(bytes);
  } catch {
    return false;
  }
  if (bytes.length !== PREFIX_SIZE + header.sealedName) return false;
  return keys.withKey(header.salt, header.ops, header.mem,
                      (key) => openName(sodium, bytes, header, key)) !== null;
}
