// CRC-32 (the one of zlib and ZIP): the page checks its archive with it and
// the ZIP it writes carries it for every file.
const TABLE = (() => {
  const table = new Int32Array(256 * 4);
  for (let n = 0; n < 256; ++n) {
    let c = n;
    for (let k = 0; k < 8; ++k) c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
    table[n] = c;
  }
  // Slicing by four: four bytes per step.
  for (let n = 0; n < 256; ++n) {
    for (let s = 1; s < 4; ++s) {
      const previous = table[(s - 1) * 256 + n];
      table[s * 256 + n] = table[previous & 0xff] ^ (previous >>> 8);
    }
  }
  return table;
})();

// Continues `crc` (0 to start) over `bytes`.
export function crc32(bytes, crc = 0) {
  let c = ~crc;
  let i = 0;
  const end4 = bytes.length - (bytes.length % 4);
  for (; i < end4; i += 4) {
    c ^= bytes[i] | (bytes[i + 1] << 8) | (bytes[i + 2] << 16) | (bytes[i + 3] << 24);
    c = TABLE[768 + (c & 0xff)] ^ TABLE[512 + ((c >>> 8) & 0xff)] ^
        TABLE[256 + ((c >>> 16) & 0xff)] ^ TABLE[c >>> 24];
  }
  for (; i < bytes.length; ++i) c = TABLE[(c ^ bytes[i]) & 0xff] ^ (c >>> 8);
  return ~c >>> 0;
}
