// What the page does with its archive, without the page itself (so that it
// runs under Node too): check the archive against the size and CRC-32 the
// builder wrote beside it, read its list, check a password against the
// title, and decrypt the stored files one at a time with the engine each
// file's first bytes call for. One KeyCache serves the check and the files,
// so a strong page derives its key once.
import { ByteSource, readArchive, segmentData, splitStoredPath } from './archive.js';
import { passwordBytes, decodeName, hasControlCharacter, isPlainFileName } from './codepage.js';
import { decryptCompat } from './compat.js';
import { crc32 } from './crc32.js';
import { BadPasswordError, CorruptedError } from './errors.js';
import { decryptStrong, hasStrongMagic, KeyCache, MAX_MEM_LIMIT, MAX_OPS_LIMIT, STRONG_TITLE_PREFIX,
         strongTitleOpens } from './strong.js';

// Opens the archive held in `parts` (Uint8Arrays) that the builder says is
// `size` bytes with CRC-32 `crc`. Throws CorruptedError.
export async function openVault(parts, size, crc) {
  const source = new ByteSource(parts);
  if (source.size !== size) throw new CorruptedError('size');
  let sum = 0;
  for (const part of source.parts) sum = crc32(part, sum);
  if (sum !== crc) throw new CorruptedError('checksum');
  const archive = await readArchive(source);
  if (!archive.list) throw new CorruptedError('no file list');
  const files = archive.entries.map((entry, i) => {
    const { folders, name } = splitStoredPath(entry.path);
    return { ...entry, folders, storedName: name, size: archive.list[i].size };
  });
  return { source, title: decodeName(archive.title), files };
}

// The verifier's cost within what a strong-file reader accepts, so that a
// forged page cannot make the browser compute or allocate without bound.
export function verifierCostIsSane(title) {
  const m = /^\$argon2id\$v=19\$m=([0-9]+),t=([0-9]+),p=([0-9]+)\$/.exec(title);
  if (!m) return false;
  const [memKiB, ops, lanes] = [Number(m[1]), Number(m[2]), Number(m[3])];
  return memKiB <= MAX_MEM_LIMIT / 1024 && ops >= 1 && ops <= MAX_OPS_LIMIT && lanes === 1;
}

// True when the password of `keys` (a KeyCache) matches the title: a strong
// title ("$vltstrg$", the first stored strong file's header and name) when
// its name message opens, the key then staying in `keys`; the Argon2id
// verifier of a compatibility page ("$argon2id$...") when it verifies. Any
// other title matches no password.
export function checkPassword(sodium, title, keys) {
  if (title.startsWith(STRONG_TITLE_PREFIX)) return strongTitleOpens(sodium, title, keys);
  if (!verifierCostIsSane(title)) return false;
  try {
    return sodium.crypto_pwhash_str_verify(title, keys.password);
  } catch {
    return false;
  }
}

// Decrypts the files one after another; for each, `onFile` gets
// { index, path (folders and name joined by "/"), name, date, data, crc } or
// { index, path, error } for a file that is not restored (a name the
// recipient's system could not hold, a file the password does not open).
// A damaged archive throws CorruptedError. `onProgress(done, total)` is
// called between files. `keys` (a KeyCache) holds the password; its owner
// wipes it.
export async function decryptFiles(sodium, vault, keys, onFile, onProgress = () => {}) {
  for (let index = 0; index < vault.files.length; ++index) {
    onProgress(index, vault.files.length);
    await new Promise((resolve) => setTimeout(resolve, 0));
    const file = vault.files[index];
    const copy = await segmentData(vault.source, file.chunks, file.size);
    let opened;
    try {
      opened = hasStrongMagic(copy) ? decryptStrong(sodium, copy, keys)
                                    : decryptCompat(copy, keys.password);
    } catch (error) {
      if (error instanceof CorruptedError || !(error instanceof Error)) throw error;
      const path = [...file.folders, file.storedName].join('/');
      onFile({ index, path, error });
      continue;
    }
    const path = [...file.folders, opened.name].join('/');
    if (!isPlainFileName(opened.name) || hasControlCharacter(path)) {
      onFile({ index, path, error: new BadPasswordError('name') });
      continue;
    }
    onFile({ index, path, name: opened.name, date: file.date, data: opened.data,
             crc: crc32(opened.data) });
  }
  onProgress(vault.files.length, vault.files.length);
}

// The page's whole flow for a typed `password`: check it against the title,
// then decrypt the files (as decryptFiles). Returns false, having decrypted
// nothing, when the password does not match. The keys and the password's
// bytes are wiped at the end, whatever happened.
export async function unlockFiles(sodium, vault, password, onFile, onProgress = () => {}) {
  const bytes = passwordBytes(password);
  const keys = new KeyCache(sodium, bytes);
  bytes.fill(0);
  try {
    if (!checkPassword(sodium, vault.title, keys)) return false;
    await decryptFiles(sodium, vault, keys, onFile, onProgress);
    return true;
  } finally {
    keys.forget();
  }
}

export { BadPasswordError, CorruptedError };
