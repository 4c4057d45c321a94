// Drives a self-decrypting page in Debian's headless Chromium through
// puppeteer-core (which never downloads a browser of its own): shared by
// the browser test, the benchmark and the demo's screenshots.
import { mkdtempSync, readdirSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { pathToFileURL } from 'node:url';
import puppeteer from 'puppeteer-core';

export const CHROMIUM = process.env.VAULTINE_CHROMIUM || '/usr/bin/chromium';

// A headless Chromium with a fresh profile that reaches for nothing on its
// own (no sync, updates, background fetches or QUIC). close() ends it and
// removes the profile.
export async function launchBrowser() {
  const profile = mkdtempSync(path.join(tmpdir(), 'vlt-chromium-'));
  const browser = await puppeteer.launch({
    executablePath: CHROMIUM,
    headless: true,
    userDataDir: profile,
    args: ['--no-sandbox', '--disable-gpu', '--disable-quic', '--no-first-run',
           '--disable-background-networking', '--disable-component-update', '--disable-sync',
           '--disable-dev-shm-usage'],
  });
  const close = async () => {
    await browser.close();
    rmSync(profile, { recursive: true, force: true });
  };
  return { browser, close };
}

// Opens `file` in a new tab whose downloads land in `downloads`, recording
// every request the page makes. Resolves once the page has read its
// archive: `ready` is "true", or "corrupted" when it refused it.
export async function openPage(browser, file, downloads) {
  const page = await browser.newPage();
  const requests = [];
  const problems = [];
  page.on('request', (request) => requests.push(request.url()));
  page.on('console', (message) => {
    if (message.type() === 'error') problems.push(message.text());
  });
  page.on('pageerror', (error) => problems.push(String(error)));
  const session = await page.createCDPSession();
  await session.send('Browser.setDownloadBehavior', {
    behavior: 'allow', downloadPath: downloads, eventsEnabled: true,
  });
  await page.goto(pathToFileURL(file).href, { timeout: 300000 });
  await page.waitForFunction(() => document.body.dataset.ready, { timeout: 300000, polling: 50 });
  const ready = await page.evaluate(() => document.body.dataset.ready);
  return { page, requests, problems, ready };
}

export async function statusText(page) {
  return page.$eval('#status', (e) => e.textContent);
}

// Types the password, clicks Decrypt and waits until the page says how it
// went; returns the status text.
export async function decrypt(page, password) {
  await page.type('#password', password);
  await page.click('#decrypt');
  await page.waitForFunction(() => {
    const status = document.getElementById('status');
    return status.className === 'done' || status.className === 'error';
  }, { timeout: 600000, polling: 50 });
  return statusText(page);
}

// Waits until `count` finished downloads are in `folder` (Chromium writes
// to a .crdownload name first); returns their names.
export async function waitForDownloads(folder, count, timeout = 120000) {
  const end = Date.now() + timeout;
  for (;;) {
    const names = readdirSync(folder);
    const done = names.filter((n) => !n.endsWith('.crdownload'));
    if (done.length >= count && done.length === names.length) return done;
    if (Date.now() > end) throw new Error(`downloads in ${folder}: ${names.join(', ')}`);
    await new Promise((resolve) => setTimeout(resolve, 50));
  }
}
