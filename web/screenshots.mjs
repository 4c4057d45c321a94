// Pictures of the self-decrypting page for review: a page built by
// `vaultine-cli sfx --html` from a small sample folder, before and after
// decryption, in headless Chromium.
//   node web/screenshots.mjs VAULTINE_CLI DIR
import { execFileSync } from 'node:child_process';
import { mkdirSync, mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { decrypt, launchBrowser, openPage } from './browser.mjs';

const [cli, out] = process.argv.slice(2);
const work = mkdtempSync(path.join(tmpdir(), 'vlt-page-shots-'));
const chromium = await launchBrowser();
try {
  const sample = path.join(work, 'Holiday');
  mkdirSync(path.join(sample, 'Pictures'), { recursive: true });
  writeFileSync(path.join(sample, 'Letter to Ann.txt'), 'Dear Ann,\nthe keys are under the mat.\n');
  writeFileSync(path.join(sample, 'Pictures', 'beach \u00e9t\u00e9.raw'), Buffer.alloc(200000, 3));
  writeFileSync(path.join(sample, 'Pictures', 'empty.txt'), '');
  execFileSync(cli, ['sfx', '--html', '--password-stdin', '-o', path.join(work, 'Holiday'), sample],
               { input: 'correct horse\n', stdio: ['pipe', 'ignore', 'inherit'] });
  const { page } = await openPage(chromium.browser, path.join(work, 'Holiday.html'), work);
  await page.setViewport({ width: 900, height: 640 });
  await page.screenshot({ path: path.join(out, 'web-page-before.png'), fullPage: true });
  await decrypt(page, 'correct horse');
  await page.screenshot({ path: path.join(out, 'web-page-after.png'), fullPage: true });
  console.log(`web page: ${path.join(out, 'web-page-before.png')}, ${path.join(out, 'web-page-after.png')}`);
} finally {
  await chromium.close();
  rmSync(work, { recursive: true, force: true });
}
