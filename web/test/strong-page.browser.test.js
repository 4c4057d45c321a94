// The page with strong version-2 files in headless Chromium, without
// vaultine-cli: the template is assembled from web/src by build.mjs and the
// archive (a "$vltstrg$" title and the samples of tests/data/strong/v2) is
// written where the stand-alone build writes it. The right password
// decrypts every file with one Argon2id derivation in all; a wrong one and a
// damaged file are refused with the page's messages.
//   node --test test/strong-page.browser.test.js
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { crc32 } from '../src/crc32.js';
import { decrypt, launchBrowser, openPage } from '../browser.mjs';
import { archiveOf, sample, text } from './support.js';

const web = path.join(path.dirname(fileURLToPath(import.meta.url)), '..');
let work;
let template;
let chromium;

// A page holding `files` ([path, sample]) under the title of `titleFile`.
function page(name, titleFile, files) {
  const archive = archiveOf(text(sample('v2', titleFile)).trim(),
                            files.map(([p, s]) => ({ path: p, data: sample('v2', s) })));
  // In several parts, as the stand-alone build writes it.
  const parts = [];
  for (let at = 0; at < archive.length; at += 300000) {
    parts.push(`<script type="application/x-vaultine-archive">${
      Buffer.from(archive.subarray(at, at + 300000)).toString('base64')}</script>`);
  }
  const check = `<script type="application/x-vaultine-check">${archive.length} ${
    crc32(archive).toString(16).padStart(8, '0')}</script>`;
  const file = path.join(work, `${name}.html`);
  writeFileSync(file, template.replace('<!--vaultine:archive-->', () => parts.join('') + check));
  return file;
}

// Counts the page's Argon2id derivations from now on.
async function countDerivations(tab) {
  await tab.evaluate(() => {
    const derive = sodium.crypto_pwhash;
    window.derivations = 0;
    sodium.crypto_pwhash = (...args) => {
      window.derivations += 1;
      return derive(...args);
    };
  });
}

before(async () => {
  work = mkdtempSync(path.join(tmpdir(), 'vlt-strong-page-'));
  execFileSync(process.execPath, [path.join(web, 'build.mjs'), path.join(work, 'template.html'), '1024 MiB']);
  template = readFileSync(path.join(work, 'template.html'), 'utf8');
  chromium = await launchBrowser();
});

after(async () => {
  await chromium?.close();
  if (work) rmSync(work, { recursive: true, force: true });
});

test('a version-2 page: one derivation for the title and every file; a wrong password decrypts nothing', async () => {
  const file = page('v2', 'title-v2.txt', [
    ['trip/Vlt~000001.tmp', 'hello.vlt'], ['trip/Vlt~000002.tmp', 'accent.vlt'],
    ['trip/photos/Vlt~000001.tmp', 'utf8-name.vlt'], ['trip/Vlt~000003.tmp', 'empty.vlt'],
    ['trip/Vlt~000004.tmp', 'exact-chunk.vlt']]);
  for (const [password, status, derivations] of [
    ['Secret', 'Wrong password: nothing has been written.', 1],
    ['secret', 'Done: 5 file(s) decrypted.', 1]]) {
    const { page: tab, problems, ready } = await openPage(chromium.browser, file, work);
    assert.equal(ready, 'true');
    await countDerivations(tab);
    assert.equal(await decrypt(tab, password), status, password);
    assert.equal(await tab.evaluate(() => window.derivations), derivations, password);
    const names = await tab.$$eval('#files tbody tr', (trs) => trs.map((tr) =>
      [tr.cells[3].textContent, tr.cells[0].textContent].filter(Boolean).join('/')));
    if (password === 'secret') {
      assert.deepEqual(names, ['trip/hello.txt', 'trip/caf\u00e9.txt', 'trip/photos/\u00e9t\u00e9 \u65e5\u672c.txt',
                               'trip/empty.txt', 'trip/exact chunk.bin']);
    }
    assert.deepEqual(problems, []);
    await tab.close();
  }
});

test('a version-2 page whose file has a changed byte says "File corrupted"', async () => {
  const file = page('damaged', 'title-v2.txt', [['a/Vlt~000001.tmp', 'hello.vlt'],
                                                 ['a/Vlt~000002.tmp', 'changed-byte.vlt']]);
  const { page: tab, ready } = await openPage(chromium.browser, file, work);
  assert.equal(ready, 'true');
  assert.equal(await decrypt(tab, 'secret'), 'File corrupted');
  assert.equal(await tab.$eval('#save', (e) => e.hidden), true);
  await tab.close();
});
