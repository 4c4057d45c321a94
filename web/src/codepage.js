// Texts as the engines take them: a password becomes Windows-1252 bytes when
// every character has one, UTF-8 bytes otherwise; a stored name or path is
// read back as UTF-8 when it is valid UTF-8 holding a non-ASCII byte, as
// Windows-1252 otherwise.

// The characters Windows-1252 puts at 0x80..0x9F (undefined places are 0).
const CP1252_HIGH = [
  0x20ac, 0, 0x201a, 0x0192, 0x201e, 0x2026, 0x2020, 0x2021, 0x02c6, 0x2030, 0x0160, 0x2039,
  0x0152, 0, 0x017d, 0, 0, 0x2018, 0x2019, 0x201c, 0x201d, 0x2022, 0x2013, 0x2014, 0x02dc,
  0x2122, 0x0161, 0x203a, 0x0153, 0, 0x017e, 0x0178,
];

// The engines use at most this many characters of a password.
export const MAX_PASSWORD_CHARACTERS = 10000;

function cp1252Byte(codePoint) {
  if (codePoint < 0x80 || (codePoint >= 0xa0 && codePoint <= 0xff)) return codePoint;
  const at = CP1252_HIGH.indexOf(codePoint);
  return at > 0 || codePoint === 0x20ac ? 0x80 + at : -1;
}

export function passwordBytes(text) {
  const characters = Array.from(text).slice(0, MAX_PASSWORD_CHARACTERS);
  const bytes = new Uint8Array(characters.length);
  for (let i = 0; i < characters.length; ++i) {
    const b = cp1252Byte(characters[i].codePointAt(0));
    if (b < 0) return new TextEncoder().encode(characters.join(''));
    bytes[i] = b;
  }
  return bytes;
}

export function decodeName(bytes) {
  if (bytes.some((b) => b >= 0x80)) {
    try {
      return new TextDecoder('utf-8', { fatal: true, ignoreBOM: true }).decode(bytes);
    } catch {
      // not UTF-8: an earlier release's Windows-1252 name
    }
  }
  let text = '';
  for (const b of bytes) {
    text += String.fromCharCode(b >= 0x80 && b < 0xa0 && CP1252_HIGH[b - 0x80] ? CP1252_HIGH[b - 0x80] : b);
  }
  return text;
}

// A stored file name that may be created: not empty, not "." or "..", no
// "/", no zero byte.
export function isPlainFileName(name) {
  return name !== '' && name !== '.' && name !== '..' && !name.includes('/') && !name.includes('\0');
}

// A character no file name should carry: U+0000..U+001F and U+007F..U+009F.
export function hasControlCharacter(text) {
  return /[\u0000-\u001f\u007f-\u009f]/u.test(text);
}
