// Readers of the two compatibility formats (the verifying one and the
// non-verifying one): one continuous keystream from a 32-bit linear
// congruential generator seeded by the password's bytes, a deciphered header
// (name, and for the verifying format a verification text), then the data in
// 100000-byte blocks of which only the first (n mod 65536) bytes are
// enciphered. Layout: docs/formats/keystream.md, verifying.md,
// non-verifying.md.
import { decodeName, isPlainFileName } from './codepage.js';
import { BadPasswordError } from './errors.js';

// What stand-alone files are written with.
export const MAIN_TIR = 582417;
export const MAIN_VERIF = 'c2gqgvpgoblpbcmjpdujsmc';
export const PLAIN_TIR = 618253;

const BLOCK_SIZE = 100000;
const CIPHERED_PERIOD = 65536;
const TWO_32 = 4294967296;

export class Keystream {
  constructor(password, tir) {
    this.password = password;
    this.tir = tir >>> 0;
    let seed = 1000;
    for (const b of password) seed = (seed + b) >>> 0;
    this.state = seed;
    this.at = 0;
  }

  // Deciphers `count` bytes of `data` from `offset` in place.
  decipher(data, offset, count) {
    const { password, tir } = this;
    const length = password.length;
    let { state, at } = this;
    // The product state × tir stays below 2^52 for every 20-bit tir, so
    // doubles hold it exactly; larger tirs take the split product.
    const exact = tir < 0x100000;
    for (let i = offset, end = offset + count; i < end; ++i) {
      state = (Math.imul(state, 134775813) + 1) >>> 0;
      let r;
      if (exact) {
        r = Math.floor((state * tir) / TWO_32);
      } else {
        const low = (state & 0xffff) * tir;
        r = Math.floor(((state >>> 16) * tir + Math.floor(low / 65536)) / 65536);
      }
      let b = data[i] - (r & 0xff);
      if (length > 0) {
        b -= password[at];
        if (++at === length) at = 0;
      }
      data[i] = b & 0xff;
    }
    this.state = state;
    this.at = at;
  }
}

// Delphi's StrToInt on the digits up to the first zero byte: blanks, then
// decimal with a sign, or hexadecimal after "$", "x", "X", "0x" or "0X".
export function strToInt(bytes) {
  let end = bytes.indexOf(0);
  if (end < 0) end = bytes.length;
  let text = String.fromCharCode(...bytes.subarray(0, end)).replace(/^[ \t]*/, '');
  const hex = /^(?:0[xX]|[$xX])([0-9a-fA-F]+)$/.exec(text);
  if (hex) {
    const value = parseInt(hex[1], 16);
    return value > 0xffffffff ? null : value | 0;
  }
  if (!/^[+-]?[0-9]+$/.test(text)) return null;
  const value = Number(text);
  return value > 2147483647 || value < -2147483648 ? null : value;
}

// Decrypts a whole file of either format held in `bytes` (deciphered in
// place, so the caller gives a copy it can lose). `verif` is the expected
// verification text for the verifying format, null for the non-verifying
// one. Returns the stored name and the plain data (a view of `bytes`);
// throws BadPasswordError.
export function decryptCompat(bytes, password, { tir = MAIN_TIR, verif = MAIN_VERIF } = {}) {
  const keystream = new Keystream(password, tir);
  let at = 0;
  const field = (size) => {
    if (at + size > bytes.length) return null;
    keystream.decipher(bytes, at, size % CIPHERED_PERIOD);
    const view = bytes.subarray(at, at + size);
    at += size;
    return view;
  };
  const length = (digits) => {
    const view = field(digits);
    const value = view && strToInt(view);
    return value === null || value < 0 ? null : value;
  };

  const nameLength = length(3);
  if (nameLength === null) throw new BadPasswordError('name length');
  const rawName = field(nameLength);
  if (!rawName) throw new BadPasswordError('truncated header');
  const name = decodeName(rawName);
  if (!isPlainFileName(name) || rawName.includes(0)) throw new BadPasswordError('stored name');
  if (verif !== null) {
    const verifLength = length(5);
    if (verifLength === null) throw new BadPasswordError('verification length');
    if (verifLength > BLOCK_SIZE) throw new BadPasswordError('truncated header');
    const stored = field(verifLength);
    if (!stored) throw new BadPasswordError('truncated header');
    let end = stored.indexOf(0);
    if (end < 0) end = stored.length;
    const expected = new TextEncoder().encode(verif);
    const text = stored.subarray(0, end);
    if (text.length !== expected.length || text.some((b, i) => b !== expected[i])) {
      throw new BadPasswordError('verification text');
    }
  }
  for (let block = at; block < bytes.length; block += BLOCK_SIZE) {
    const n = Math.min(BLOCK_SIZE, bytes.length - block);
    keystream.decipher(bytes, block, n % CIPHERED_PERIOD);
  }
  return { name, data: bytes.subarray(at) };
}
