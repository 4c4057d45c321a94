// The self-decrypting page in a real browser: pages built by
// `vaultine-cli sfx --html` (compatibility and strong copies) from a folder
// with subfolders, non-ASCII names, an empty file and a 20 MB file are
// opened in headless Chromium, decrypted, saved ("Save all" and one file's
// own download) and compared byte for byte with the originals; a wrong
// password and a page with one changed byte are refused with their
// messages; the page requests nothing beyond itself.
//   VAULTINE_CLI=build/src/cli/vaultine-cli node --test test/page.browser.test.js
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { randomBytes } from 'node:crypto';
import { mkdirSync, mkdtempSync, readFileSync, readdirSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { pathToFileURL } from 'node:url';
import { decrypt, launchBrowser, openPage, statusText, waitForDownloads } from '../browser.mjs';

const cli = process.env.VAULTINE_CLI;
const password = 'p\u00e4ss w\u00f6rd';
let work;
let chromium;
const originals = new Map(); // path below the selection -> bytes

function put(relative, bytes) {
  const file = path.join(work, 'src', relative);
  mkdirSync(path.dirname(file), { recursive: true });
  writeFileSync(file, bytes);
  originals.set(relative, Buffer.from(bytes));
}

function build(name, selection, ...options) {
  const target = path.join(work, name);
  execFileSync(cli, ['sfx', '--html', '-o', target, '--password-stdin', ...options,
                     path.join(work, selection)], { input: `${password}\n`, stdio: ['pipe', 'pipe', 'pipe'] });
  return `${target}.html`;
}

// The files of a ZIP, read by Python's zipfile (an independent reader).
function unzip(file) {
  const listing = execFileSync('python3', ['-c', `
import json, sys, zipfile
z = zipfile.ZipFile(sys.argv[1])
assert z.testzip() is None
print(json.dumps({i.filename: z.read(i).hex() for i in z.infolist()}))
`, file], { maxBuffer: 1 << 28 }).toString();
  return new Map(Object.entries(JSON.parse(listing)).map(([n, hex]) => [n, Buffer.from(hex, 'hex')]));
}

function folder(name) {
  const dir = path.join(work, name);
  mkdirSync(dir);
  return dir;
}

before(async () => {
  assert.ok(cli, 'VAULTINE_CLI names vaultine-cli');
  work = mkdtempSync(path.join(tmpdir(), 'vlt-page-'));
  put('trip/notes.txt', Buffer.from('Notes of the trip\n'.repeat(100)));
  put('trip/empty.bin', Buffer.alloc(0));
  put('trip/photos/\u00e9t\u00e9 \u65e5\u672c.txt', Buffer.from('summer\n'));
  put('trip/photos/deep/r\u00e9sum\u00e9.bin', randomBytes(70000));
  // 20 MB: half noise, half text, so that pieces are stored both raw and
  // compressed.
  const text = Buffer.from('line of a large file that compresses well\n'.repeat(260000));
  put('trip/large.bin', Buffer.concat([randomBytes(10 * 1000 * 1000), text]).subarray(0, 20 * 1000 * 1000));
  // The refusals are shown on a small page, which loads at once.
  mkdirSync(path.join(work, 'small'));
  writeFileSync(path.join(work, 'small', 'note.txt'), 'a small note\n');
  chromium = await launchBrowser();
});

after(async () => {
  await chromium?.close();
  if (work) rmSync(work, { recursive: true, force: true });
});

function assertLocalOnly(requests, file) {
  const own = pathToFileURL(file).href;
  const outside = requests.filter((url) => url !== own && !url.startsWith('blob:'));
  assert.deepEqual(outside, [], 'the page requested something beyond itself');
}

for (const [kind, options] of [['compatibility', ['--compat']], ['strong', []]]) {
  test(`${kind} copies: decrypted, saved all and one by one, equal to the originals`, async () => {
    const file = build(`gift-${kind}`, 'src/trip', ...options);
    const downloads = folder(`downloads-${kind}`);
    const { page, requests, problems, ready } = await openPage(chromium.browser, file, downloads);
    assert.equal(ready, 'true');
    assert.equal(await page.title(), 'Vaultine 2005');
    const rows = await page.$$eval('#files tbody tr', (trs) => trs.map((tr) => tr.cells[3].textContent));
    assert.equal(rows.length, originals.size);

    assert.match(await decrypt(page, password), /^Done: 5 file\(s\) decrypted\.$/);
    const names = await page.$$eval('#files tbody tr', (trs) => trs.map((tr) =>
      [tr.cells[3].textContent, tr.cells[0].textContent].filter(Boolean).join('/')));
    assert.deepEqual([...names].sort(), [...originals.keys()].sort());

    await page.click('#save-all');
    const [zip] = await waitForDownloads(downloads, 1);
    assert.equal(zip, `gift-${kind}.zip`);
    const saved = unzip(path.join(downloads, zip));
    assert.deepEqual([...saved.keys()].sort(), [...originals.keys()].sort());
    for (const [name, bytes] of originals) assert.ok(saved.get(name).equals(bytes), name);

    // One file's own download.
    const index = names.indexOf('trip/photos/deep/r\u00e9sum\u00e9.bin');
    await page.$$eval('#files tbody tr', (trs, i) => trs[i].cells[4].querySelector('button').click(), index);
    const all = await waitForDownloads(downloads, 2);
    const single = all.find((n) => n !== zip);
    assert.equal(single, 'r\u00e9sum\u00e9.bin');
    assert.ok(readFileSync(path.join(downloads, single)).equals(originals.get('trip/photos/deep/r\u00e9sum\u00e9.bin')));

    assertLocalOnly(requests, file);
    assert.deepEqual(problems, []);
    await page.close();
  });
}

test('a wrong password is refused and nothing is saved', async () => {
  const file = build('gift-wrong', 'small');
  const downloads = folder('downloads-wrong');
  const { page, requests, ready } = await openPage(chromium.browser, file, downloads);
  assert.equal(ready, 'true');
  assert.equal(await decrypt(page, 'not the password'), 'Wrong password: nothing has been written.');
  assert.equal(await page.$eval('#save', (e) => e.hidden), true);
  assert.deepEqual(readdirSync(downloads), []);
  assertLocalOnly(requests, file);
  await page.close();
});

test('a page with one changed byte in its data says "File corrupted"', async () => {
  const file = build('gift-flipped', 'small');
  const bytes = readFileSync(file);
  const start = bytes.indexOf('<script type="application/x-vaultine-archive">') + 60;
  // A byte in the middle of the data, changed to another base64 letter.
  const at = start + Math.floor((bytes.indexOf('</script>', start) - start) / 2);
  bytes[at] = bytes[at] === 0x41 ? 0x42 : 0x41;
  writeFileSync(file, bytes);
  const downloads = folder('downloads-flipped');
  const { page, requests, ready } = await openPage(chromium.browser, file, downloads);
  assert.equal(ready, 'corrupted');
  assert.equal(await statusText(page), 'File corrupted');
  assert.equal(await page.$eval('#decrypt', (e) => e.disabled), true);
  assert.equal(await page.$$eval('#files tbody tr', (trs) => trs.length), 0);
  assert.deepEqual(readdirSync(downloads), []);
  assertLocalOnly(requests, file);
  await page.close();
});
