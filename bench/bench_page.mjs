// The self-decrypting web page in headless Chromium beside the executable
// kind: a 100 MB file (half noise, half text) is built into a page and an
// executable with `vaultine-cli sfx` (compatibility and strong copies); the
// page's opening (load, check, list) and its decryption (password check to
// the last file) are timed, beside the executable's console restore of the
// same selection. With --sizes MB,MB,... it builds pages of those sizes
// instead and says which ones the browser decrypts (the page limit), with
// compatibility copies as README's figures were measured.
//   node bench/bench_page.mjs build/src/cli/vaultine-cli [MB] [--sizes 256,512,1024]
import { execFileSync, spawnSync } from 'node:child_process';
import { randomBytes } from 'node:crypto';
import { closeSync, mkdirSync, mkdtempSync, openSync, rmSync, statSync, writeSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { decrypt, launchBrowser, openPage } from '../web/browser.mjs';

const args = process.argv.slice(2);
const cli = args[0];
const sizesAt = args.indexOf('--sizes');
const sizes = sizesAt >= 0 ? args[sizesAt + 1].split(',').map(Number) : null;
const megabytes = sizes ? 0 : Number(args[1] || 100);
const password = 'bench password';
const work = mkdtempSync(path.join(tmpdir(), 'vlt-bench-page-'));

function writeSample(folder, mb) {
  mkdirSync(folder, { recursive: true });
  const fd = openSync(path.join(folder, 'sample.bin'), 'w');
  const text = Buffer.from('a line of text that compresses well, as documents do\n'.repeat(20000));
  for (let done = 0; done < mb * 1000000;) {
    const piece = done % 2000000 < 1000000 ? randomBytes(1000000) : text.subarray(0, 1000000);
    writeSync(fd, piece);
    done += piece.length;
  }
  closeSync(fd);
}

function build(target, selection, ...options) {
  const started = process.hrtime.bigint();
  execFileSync(cli, ['sfx', '--password-stdin', '-o', target, ...options, selection],
               { input: `${password}\n`, stdio: ['pipe', 'ignore', 'pipe'] });
  return Number(process.hrtime.bigint() - started) / 1e9;
}

function seconds(start) {
  return (Date.now() - start) / 1000;
}

async function timePage(chromium, file) {
  const downloads = mkdtempSync(path.join(work, 'downloads-'));
  let started = Date.now();
  const { page, ready } = await openPage(chromium.browser, file, downloads);
  const opened = seconds(started);
  if (ready !== 'true') return { opened, status: `page refused: ${ready}` };
  started = Date.now();
  const status = await decrypt(page, password);
  const decrypted = seconds(started);
  await page.close();
  return { opened, decrypted, status };
}

function timeConsoleRestore(exe) {
  const dest = mkdtempSync(path.join(work, 'restore-'));
  const started = Date.now();
  const run = spawnSync(exe, ['--console', '--dest', dest, '--password-stdin', '--yes'],
                        { input: `${password}\n`, env: { ...process.env, DISPLAY: '' } });
  const took = seconds(started);
  rmSync(dest, { recursive: true, force: true });
  return run.status === 0 ? took : NaN;
}

const chromium = await launchBrowser();
try {
  if (sizes) {
    console.log('page limit: the largest page headless Chromium decrypts');
    for (const mb of sizes) {
      const folder = path.join(work, `s${mb}`);
      writeSample(folder, mb);
      build(path.join(work, `s${mb}`), folder, '--html', '--compat', '--yes');
      const size = statSync(path.join(work, `s${mb}.html`)).size;
      let result;
      try {
        result = await timePage(chromium, path.join(work, `s${mb}.html`));
      } catch (error) {
        result = { status: `failed: ${error.message.split('\n')[0]}` };
      }
      console.log(`  ${mb} MB of files (page ${(size / 1e6).toFixed(0)} MB): ${result.status}` +
                  (result.decrypted ? ` (opened in ${result.opened.toFixed(1)} s, decrypted in ${result.decrypted.toFixed(1)} s)` : ''));
      rmSync(folder, { recursive: true, force: true });
      rmSync(path.join(work, `s${mb}.html`), { force: true });
    }
  } else {
    const folder = path.join(work, 'files');
    writeSample(folder, megabytes);
    for (const [kind, options] of [['compatibility', ['--compat']], ['strong', []]]) {
      build(path.join(work, kind), folder, '--html', ...options);
      build(path.join(work, kind), folder, ...options);
      const page = await timePage(chromium, path.join(work, `${kind}.html`));
      const restore = timeConsoleRestore(path.join(work, `${kind}.exe`));
      const rate = (s) => `${(megabytes / s).toFixed(1)} MB/s`;
      console.log(`${kind} copies, one ${megabytes} MB file:`);
      console.log(`  page in headless Chromium: opened in ${page.opened.toFixed(1)} s, decrypted in ` +
                  `${page.decrypted.toFixed(1)} s (${rate(page.decrypted)}) [${page.status}]`);
      console.log(`  executable, console restore (reference): ${restore.toFixed(1)} s (${rate(restore)})`);
    }
  }
} finally {
  await chromium.close();
  rmSync(work, { recursive: true, force: true });
}
