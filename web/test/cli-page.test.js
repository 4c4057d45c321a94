// `vaultine-cli sfx --html` without a browser: the page carries the very
// archive the executable kind carries for the same selection (same list,
// stored paths, sizes and encrypted copies; only the verifier's random salt
// differs), is named TARGET.html and is not executable, and a selection
// above the page limit is refused before anything is written.
//   VAULTINE_CLI=build/src/cli/vaultine-cli node --test test/cli-page.test.js
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import { mkdirSync, mkdtempSync, readFileSync, readdirSync, rmSync, statSync, truncateSync,
         writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { ByteSource, readArchive, segmentData } from '../src/archive.js';

const cli = process.env.VAULTINE_CLI;
// The build's page limit (ctest passes it).
const limitMiB = Number(process.env.VAULTINE_PAGE_LIMIT_MIB || 1024);
let work;

function sfx(...args) {
  return spawnSync(cli, ['sfx', '--password-stdin', ...args], { input: 'secret\n', encoding: 'utf8' });
}

// The archive of an executable: from the offset its last four bytes give
// to just before them.
function exeArchive(file) {
  const bytes = readFileSync(file);
  const start = bytes.readInt32LE(bytes.length - 4);
  return bytes.subarray(start, bytes.length - 4);
}

// The archive of a page: its base64 parts, decoded and joined.
function pageArchive(file) {
  const text = readFileSync(file, 'latin1');
  const parts = [...text.matchAll(/<script type="application\/x-vaultine-archive">([^<]*)<\/script>/g)]
    .map((m) => Buffer.from(m[1], 'base64'));
  return Buffer.concat(parts);
}

async function contents(bytes) {
  const source = new ByteSource([new Uint8Array(bytes)]);
  const archive = await readArchive(source);
  const files = [];
  for (const entry of archive.entries) {
    files.push({ path: entry.path, data: Buffer.from(await segmentData(source, entry.chunks)) });
  }
  return { title: Buffer.from(archive.title).toString(), list: archive.list.map((l) => [l.path, l.size]),
           totalSize: archive.totalSize, files };
}

before(() => {
  assert.ok(cli, 'VAULTINE_CLI names vaultine-cli');
  work = mkdtempSync(path.join(tmpdir(), 'vlt-cli-page-'));
  mkdirSync(path.join(work, 'trip', 'photos', 'd\u00e9j\u00e0'), { recursive: true });
  writeFileSync(path.join(work, 'trip', 'a.txt'), 'a'.repeat(50000));
  writeFileSync(path.join(work, 'trip', 'empty'), '');
  writeFileSync(path.join(work, 'trip', 'photos', 'd\u00e9j\u00e0', '\u65e5.bin'), Buffer.alloc(140000, 7));
});

after(() => {
  if (work) rmSync(work, { recursive: true, force: true });
});

test('the page and the executable of one selection carry the same archive', async () => {
  // The compatibility copies are the same bytes each time (strong ones are
  // not: each build draws its own salt).
  const exe = sfx('--compat', '-o', path.join(work, 'gift'), path.join(work, 'trip'));
  assert.equal(exe.status, 0, exe.stderr);
  const page = sfx('--html', '--compat', '-o', path.join(work, 'gift'), path.join(work, 'trip'));
  assert.equal(page.status, 0, page.stderr);
  assert.match(page.stderr, /built ".*gift\.html" with 3 files/);

  const fromExe = await contents(exeArchive(path.join(work, 'gift.exe')));
  const fromPage = await contents(pageArchive(path.join(work, 'gift.html')));
  assert.match(fromPage.title, /^\$argon2id\$v=19\$m=65536,t=2,p=1\$/);
  assert.match(fromExe.title, /^\$argon2id\$v=19\$m=65536,t=2,p=1\$/);
  assert.deepEqual(fromPage.list, fromExe.list);
  assert.deepEqual(fromPage.list.map((l) => l[0]),
                   ['trip/Vlt~000001.tmp', 'trip/Vlt~000002.tmp', 'trip/photos/d\u00e9j\u00e0/Vlt~000003.tmp']);
  assert.equal(fromPage.totalSize, fromExe.totalSize);
  // The compatibility copies are the same bytes in both.
  assert.deepEqual(fromPage.files, fromExe.files);

  const mode = statSync(path.join(work, 'gift.html')).mode;
  assert.equal(mode & 0o111, 0, 'a page is not executable');
  const html = readFileSync(path.join(work, 'gift.html'), 'utf8');
  assert.ok(html.trimEnd().endsWith('</html>'));
  assert.ok(!html.includes('<!--vaultine:archive-->'));
  // The markup and style name nothing to fetch, and the policy allows
  // nothing beyond the inline blocks (the browser test records requests).
  const markup = html.replace(/<script\b[^>]*>[\s\S]*?<\/script>/g, '');
  assert.doesNotMatch(markup, /\b(src|href|srcset|action)\s*=|url\(|@import/i);
  assert.match(html, /<meta http-equiv="Content-Security-Policy" content="default-src 'none'; script-src 'sha256-[^']+' 'wasm-unsafe-eval'; style-src 'sha256-[^']+';/);
});

test('the page carries strong copies unless --compat, as the executable does', async () => {
  for (const [options, strong] of [[[], true], [['--strong'], true], [['--compat'], false]]) {
    const name = `format${options.join('')}`;
    const page = sfx('--html', ...options, '-o', path.join(work, name), path.join(work, 'trip'));
    assert.equal(page.status, 0, page.stderr);
    const { files, title } = await contents(pageArchive(path.join(work, `${name}.html`)));
    assert.equal(files.length, 3);
    // A strong page checks the password against one of its files' headers.
    assert.match(title, strong ? /^\$vltstrg\$[A-Za-z0-9+/]+$/ : /^\$argon2id\$/);
    for (const file of files) {
      assert.equal(file.data.subarray(0, 7).toString() === 'VLTSTRG', strong, `${options} ${file.path}`);
    }
  }
});

test('a selection above the page limit is refused before anything is written', () => {
  const big = path.join(work, 'big');
  mkdirSync(big);
  // Sparse: its size counts, its blocks are never written.
  writeFileSync(path.join(big, 'huge.bin'), '');
  truncateSync(path.join(big, 'huge.bin'), limitMiB * 1024 * 1024 + 1);
  const before = readdirSync(work).sort();
  const run = sfx('--html', '-o', path.join(work, 'huge'), big);
  assert.equal(run.status, 2, run.stderr);
  assert.ok(run.stderr.includes(`The web page can not be created: its files come to ${limitMiB + 1} MiB, ` +
                                `more than the ${limitMiB} MiB a browser can decrypt in one page`), run.stderr);
  assert.deepEqual(readdirSync(work).sort(), before);
  assert.deepEqual(readdirSync(big), ['huge.bin']);
});
