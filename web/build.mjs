// Assembles the self-decrypting page's template from web/src: the page's
// modules joined into one script (each module a function returning its
// exports), libsodium's JavaScript build inlined before it, the style
// inlined, and a content security policy that allows exactly these two
// inline blocks (by their SHA-256) and WebAssembly, nothing else.
//   node build.mjs OUTPUT.html LIMIT_TEXT
// The stand-alone build later writes the archive at the archive marker.
import { createHash } from 'node:crypto';
import { readFileSync, writeFileSync, mkdirSync } from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

const here = path.dirname(fileURLToPath(import.meta.url));
const [output, limitText] = process.argv.slice(2);
if (!output || !limitText) {
  console.error('usage: node build.mjs OUTPUT.html LIMIT_TEXT');
  process.exit(2);
}

function fail(message) {
  console.error(`build.mjs: ${message}`);
  process.exit(1);
}

// One module's source as a function of the modules before it.
function wrapModule(file, source) {
  const exports = [];
  let body = source.replace(/^import \{([^}]*)\} from '\.\/([a-z0-9]+\.js)';$/gm, (_, names, from) => {
    const bindings = names.split(',').map((n) => n.trim()).filter(Boolean)
      .map((n) => n.replace(/^(\w+) as (\w+)$/, '$1: $2'));
    return `const { ${bindings.join(', ')} } = modules['${from}'];`;
  });
  body = body.replace(/^export \{([^}]*)\};$/gm, (_, names) => {
    exports.push(...names.split(',').map((n) => n.trim()).filter(Boolean));
    return '';
  });
  body = body.replace(/^export (async function|function|class|const|let) (\w+)/gm, (_, kind, name) => {
    exports.push(name);
    return `${kind} ${name}`;
  });
  if (/^\s*(import|export)\b/m.test(body)) fail(`${file}: an import or export this build cannot join`);
  return `modules['${file}'] = (() => {\n${body}\nreturn { ${exports.join(', ')} };\n})();\n`;
}

// The modules page.js needs, each after the ones it imports.
function joinModules(entry) {
  const order = [];
  const visit = (file, stack) => {
    if (order.includes(file)) return;
    if (stack.includes(file)) fail(`import cycle through ${file}`);
    const source = readFileSync(path.join(here, 'src', file), 'utf8');
    for (const [, from] of source.matchAll(/^import \{[^}]*\} from '\.\/([a-z0-9]+\.js)';$/gm)) {
      visit(from, [...stack, file]);
    }
    order.push(file);
  };
  visit(entry, []);
  const parts = order.map((file) => wrapModule(file, readFileSync(path.join(here, 'src', file), 'utf8')));
  return `(() => {\n'use strict';\nconst modules = {};\n${parts.join('\n')}})();\n`;
}

const sodiumCore = readFileSync(path.join(here, 'node_modules', 'libsodium-sumo', 'dist', 'modules-sumo', 'libsodium-sumo.js'), 'utf8');
const sodiumWrappers = readFileSync(path.join(here, 'node_modules', 'libsodium-wrappers-sumo', 'dist', 'modules-sumo', 'libsodium-wrappers.js'), 'utf8');
const script = `${sodiumCore}\n;\n${sodiumWrappers}\n;\n${joinModules('page.js')}`;
const style = readFileSync(path.join(here, 'src', 'page.css'), 'utf8');
for (const [name, text] of [['script', script], ['style', style]]) {
  if (/<\/(script|style)|<!--|<script/i.test(text)) fail(`the ${name} holds text that would end its element early`);
}

const hash = (text) => `'sha256-${createHash('sha256').update(text, 'utf8').digest('base64')}'`;
const csp = [
  "default-src 'none'",
  `script-src ${hash(script)} 'wasm-unsafe-eval'`,
  `style-src ${hash(style)}`,
  "base-uri 'none'",
  "form-action 'none'",
].join('; ');

// The template's own comment is for its readers here, not for recipients.
let page = readFileSync(path.join(here, 'src', 'page.html'), 'utf8')
  .replace(/^(<!DOCTYPE html>\n)<!--[\s\S]*?-->\n/, '$1');
const fill = (marker, text) => {
  if (!page.includes(marker)) fail(`page.html has no ${marker}`);
  page = page.split(marker).join(text);
};
// The style and the script go in last: their text must not be searched for
// markers.
fill('{{CSP}}', csp);
fill('{{LIMIT}}', limitText);
const [before, after] = page.split('{{STYLE}}');
page = `${before}${style}${after}`;
const [head, tail] = page.split('{{SCRIPTS}}');
page = `${head}<script>${script}</script>${tail}`;
if (page.split('<!--vaultine:archive-->').length !== 2) fail('page.html needs one archive marker');
mkdirSync(path.dirname(path.resolve(output)), { recursive: true });
writeFileSync(output, page);
