// The page's behaviour: it reads the archive written into the page, lists
// its files, checks the password typed against the title, decrypts the
// files one at a time and offers them: one download per file, "Save all" as
// one ZIP, and "Save all into a folder" where the browser has a folder
// picker. libsodium's JavaScript build is inlined before this script and
// found as the global `sodium`.
import { dosDate } from './archive.js';
import { CorruptedError } from './errors.js';
import { openVault, unlockFiles } from './vault.js';
import { zipParts } from './zip.js';

const CORRUPTED = 'File corrupted';
const WRONG_PASSWORD = 'Wrong password: nothing has been written.';
const NO_PASSWORD = 'You must enter a password';

const $ = (id) => document.getElementById(id);
const state = { vault: null, results: null, busy: false };

function setStatus(text, kind = '') {
  const status = $('status');
  status.textContent = text;
  status.className = kind;
}

function sizeText(size) {
  return size.toLocaleString('en-US');
}

function decodeBase64(text) {
  let binary;
  try {
    binary = atob(text);
  } catch {
    throw new CorruptedError('base64');
  }
  const bytes = new Uint8Array(binary.length);
  for (let i = 0; i < binary.length; ++i) bytes[i] = binary.charCodeAt(i);
  return bytes;
}

// The archive parts and the check line the builder wrote; their elements
// are removed once read so that the text is not held twice.
function readPageData() {
  const parts = [];
  for (const element of document.querySelectorAll('script[type="application/x-vaultine-archive"]')) {
    parts.push(decodeBase64(element.textContent));
    element.remove();
  }
  const check = document.querySelector('script[type="application/x-vaultine-check"]');
  const match = check && /^\s*([0-9]+) ([0-9a-f]{8})\s*$/.exec(check.textContent);
  if (!match) throw new CorruptedError('check line');
  return { parts, size: Number(match[1]), crc: parseInt(match[2], 16) };
}

function cell(row, text, className) {
  const td = row.insertCell();
  td.textContent = text;
  if (className) td.className = className;
  return td;
}

function showList(files) {
  const body = $('files').tBodies[0];
  body.replaceChildren();
  for (const file of files) {
    const row = body.insertRow();
    cell(row, file.storedName, 'name');
    cell(row, dosDate(file.date).toLocaleString());
    cell(row, sizeText(file.size), 'size');
    cell(row, file.folders.join('/'), 'folder');
    cell(row, '', 'action');
  }
}

function download(blob, name) {
  const a = document.createElement('a');
  a.href = URL.createObjectURL(blob);
  a.download = name;
  document.body.append(a);
  a.click();
  a.remove();
  setTimeout(() => URL.revokeObjectURL(a.href), 60000);
}

function offer(result) {
  const row = $('files').tBodies[0].rows[result.index];
  if (result.error) {
    row.classList.add('refused');
    row.cells[4].textContent = 'not restored';
    return;
  }
  row.cells[0].textContent = result.name;
  row.cells[2].textContent = sizeText(result.size);
  const button = document.createElement('button');
  button.type = 'button';
  button.textContent = 'Save';
  button.addEventListener('click', () => download(result.blob, result.name));
  row.cells[4].replaceChildren(button);
}

function zipName() {
  const page = decodeURIComponent(location.pathname.split('/').pop() || 'files');
  return `${page.replace(/\.html?$/i, '') || 'files'}.zip`;
}

async function saveIntoFolder() {
  let root;
  try {
    root = await window.showDirectoryPicker({ mode: 'readwrite' });
  } catch {
    return; // the user closed the picker
  }
  try {
    for (const result of state.results) {
      if (result.error) continue;
      let folder = root;
      const parts = result.path.split('/');
      for (const name of parts.slice(0, -1)) {
        folder = await folder.getDirectoryHandle(name, { create: true });
      }
      const handle = await folder.getFileHandle(parts[parts.length - 1], { create: true });
      const writable = await handle.createWritable();
      await writable.write(result.blob);
      await writable.close();
    }
    setStatus('Saved into the folder.', 'done');
  } catch (error) {
    setStatus(`Could not save into the folder: ${error.message}`, 'error');
  }
}

async function decrypt(event) {
  event.preventDefault();
  if (state.busy || !state.vault) return;
  const password = $('password').value;
  if (password === '') {
    setStatus(NO_PASSWORD, 'error');
    return;
  }
  state.busy = true;
  $('decrypt').disabled = true;
  try {
    setStatus('Checking the password ...');
    await new Promise((resolve) => setTimeout(resolve, 0));
    await sodium.ready;
    // One key cache for the check and the files, wiped when this returns.
    const results = [];
    const unlocked = await unlockFiles(sodium, state.vault, password, (result) => {
      if (result.error) {
        results.push(result);
        return;
      }
      const size = result.data.length;
      results.push({ index: result.index, path: result.path, name: result.name, date: result.date,
                     crc: result.crc, size, blob: new Blob([result.data]) });
    }, (done, total) => setStatus(`Decrypting ... ${done} of ${total} files`));
    if (!unlocked) {
      setStatus(WRONG_PASSWORD, 'error');
      return;
    }
    // Nothing is offered until every file has been read without damage.
    state.results = results;
    results.forEach(offer);
    const refused = results.filter((r) => r.error).length;
    setStatus(refused === 0
      ? `Done: ${results.length} file(s) decrypted.`
      : `Done: ${results.length - refused} file(s) decrypted, ${refused} not restored.`,
              refused === 0 ? 'done' : 'error');
    $('save').hidden = false;
    $('save-folder').hidden = typeof window.showDirectoryPicker !== 'function';
    $('unlock').hidden = true;
  } catch (error) {
    setStatus(error instanceof CorruptedError ? CORRUPTED : `Cannot decrypt: ${error.message}`,
              'error');
  } finally {
    state.busy = false;
    $('decrypt').disabled = false;
  }
}

function saveAll() {
  const files = state.results.filter((r) => !r.error)
    .map((r) => ({ path: r.path, date: r.date, size: r.size, crc: r.crc, data: r.blob }));
  download(new Blob(zipParts(files), { type: 'application/zip' }), zipName());
}

async function start() {
  $('unlock').addEventListener('submit', decrypt);
  $('save-all').addEventListener('click', saveAll);
  $('save-folder').addEventListener('click', saveIntoFolder);
  try {
    const { parts, size, crc } = readPageData();
    state.vault = await openVault(parts, size, crc);
    showList(state.vault.files);
    document.body.dataset.ready = 'true';
  } catch (error) {
    setStatus(error instanceof CorruptedError ? CORRUPTED : `Cannot read this page: ${error.message}`,
              'error');
    $('decrypt').disabled = true;
    document.body.dataset.ready = 'corrupted';
  }
}

start();
