// A ZIP file without compression (method 0, "stored"), as a list of Blob
// parts: "Save all" gives every decrypted file in one download that keeps
// the folders. Names are UTF-8 (flag bit 11); dates are the stored DOS
// date-times. The page refuses to build above 1 GiB of files, far below the
// 4 GiB a ZIP without its 64-bit extension can hold.

function header(size) {
  const bytes = new Uint8Array(size);
  return { bytes, view: new DataView(bytes.buffer) };
}

// files: [{path, date (DOS date-time), size, crc, data (Blob or bytes)}].
// Returns the parts of the ZIP, for new Blob(parts).
export function zipParts(files) {
  const encoder = new TextEncoder();
  const parts = [];
  const central = [];
  let offset = 0;
  for (const file of files) {
    const name = encoder.encode(file.path);
    const local = header(30 + name.length);
    const v = local.view;
    v.setUint32(0, 0x04034b50, true);
    v.setUint16(4, 10, true); // version needed: 1.0
    v.setUint16(6, 0x0800, true); // UTF-8 names
    v.setUint16(8, 0, true); // stored
    v.setUint16(10, file.date & 0xffff, true);
    v.setUint16(12, file.date >>> 16, true);
    v.setUint32(14, file.crc, true);
    v.setUint32(18, file.size, true);
    v.setUint32(22, file.size, true);
    v.setUint16(26, name.length, true);
    v.setUint16(28, 0, true);
    local.bytes.set(name, 30);
    parts.push(local.bytes, file.data);

    const entry = header(46 + name.length);
    const c = entry.view;
    c.setUint32(0, 0x02014b50, true);
    c.setUint16(4, 0x030a, true); // made by: Unix, 1.0
    c.setUint16(6, 10, true);
    c.setUint16(8, 0x0800, true);
    c.setUint16(10, 0, true);
    c.setUint16(12, file.date & 0xffff, true);
    c.setUint16(14, file.date >>> 16, true);
    c.setUint32(16, file.crc, true);
    c.setUint32(20, file.size, true);
    c.setUint32(24, file.size, true);
    c.setUint16(28, name.length, true);
    // A regular file, rw-------: the archive stores no mode, and restored
    // files are private, as the stand-alone program makes them.
    c.setUint32(38, (0o100600 << 16) >>> 0, true);
    c.setUint32(42, offset, true);
    entry.bytes.set(name, 46);
    central.push(entry.bytes);
    offset += local.bytes.length + file.size;
  }
  const centralSize = central.reduce((s, e) => s + e.length, 0);
  const end = header(22);
  const e = end.view;
  e.setUint32(0, 0x06054b50, true);
  e.setUint16(8, files.length, true);
  e.setUint16(10, files.length, true);
  e.setUint32(12, centralSize, true);
  e.setUint32(16, offset, true);
  return [...parts, ...central, end.bytes];
}
