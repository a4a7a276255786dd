// Saving from a real browser: Debian's chromium with the unpacked extension
// and the native host registered in a throwaway profile, against the local
// backend. A page served on loopback is saved with its title by the
// extension's shortcut, once; with the backend out of reach the save waits
// on the device and arrives by itself once it is back; a page drawn by a
// script is saved with what the script drew.
//
//   node capture.test.mjs --cli BRINKA_CLI --extension DIR --extension-id ID --backend-env FILE --out DIR
// Run under an X server (xvfb-run): extensions need a headed browser.

import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync, spawn } from 'node:child_process';
import fs from 'node:fs';
import http from 'node:http';
import net from 'node:net';
import os from 'node:os';
import path from 'node:path';
import { chromium } from 'playwright-core';

const HOST_NAME = 'app.brinka.native_host';

function option(name, isPath = true) {
  const at = process.argv.indexOf(`--${name}`);
  if (at < 0 || !process.argv[at + 1])
    throw new Error(`missing --${name}`);
  return isPath ? path.resolve(process.argv[at + 1]) : process.argv[at + 1];
}

const cli = option('cli');
const extension = option('extension');
const CHROMIUM_ID = option('extension-id', false);
const out = option('out');
const backendEnv = Object.fromEntries(
  fs.readFileSync(option('backend-env'), 'utf8').split('\n')
    .filter((line) => line.includes('='))
    .map((line) => [line.slice(0, line.indexOf('=')), line.slice(line.indexOf('=') + 1)]));
const backend = new URL(backendEnv.SUPABASE_URL);
const anonKey = backendEnv.SUPABASE_ANON_KEY;

const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

async function until(what, check, timeoutMs) {
  const deadline = Date.now() + timeoutMs;
  for (;;) {
    const value = await check();
    if (value)
      return value;
    if (Date.now() > deadline)
      throw new Error(`timed out waiting for ${what}`);
    await sleep(500);
  }
}

// The device reaches the backend through this door, which the test closes
// to take the backend out of reach and opens again.
function backendDoor() {
  const sockets = new Set();
  let open = true;
  const server = net.createServer((client) => {
    if (!open) {
      client.destroy();
      return;
    }
    const upstream = net.connect(Number(backend.port), backend.hostname);
    for (const socket of [client, upstream]) {
      sockets.add(socket);
      socket.on('close', () => sockets.delete(socket));
      socket.on('error', () => {});
    }
    client.pipe(upstream).pipe(client);
  });
  return {
    server,
    close() {
      open = false;
      for (const socket of sockets)
        socket.destroy();
    },
    open() { open = true; },
  };
}

// The pages the browser opens, on loopback.
const pages = {
  '/article': `<!doctype html><html><head><title>Loopback article</title>
    <meta name="description" content="Served on loopback"></head>
    <body><h1>An article</h1></body></html>`,
  '/later': `<!doctype html><html><head><title>Saved while offline</title></head>
    <body><p>Waits on the device.</p></body></html>`,
  '/long': `<!doctype html><html><head><title>${'Long '.repeat(400)}</title></head><body></body></html>`,
  // Nothing of what is saved is in the served bytes: the script draws it.
  '/drawn': `<!doctype html><html><head><title>Loading…</title></head><body>
    <script>
      document.title = 'Drawn by a script';
      const meta = document.createElement('meta');
      meta.name = 'description';
      meta.content = 'Content the script wrote';
      document.head.append(meta);
      document.body.append(Object.assign(document.createElement('p'), { textContent: 'Drawn text' }));
    </script></body></html>`,
};

let door;
let site;
let context;
let worker;
let work;
let session;
let siteUrl;
const started = Date.now();

async function backendItems(url) {
  const query = new URL('/rest/v1/items', backend);
  query.searchParams.set('select', 'id,url,title,description');
  query.searchParams.set('url', `eq.${url}`);
  const response = await fetch(query, {
    headers: { apikey: anonKey, Authorization: `Bearer ${session.access_token}` },
  });
  assert.equal(response.status, 200, await response.clone().text());
  return response.json();
}

function listen(server) {
  return new Promise((resolve) => server.listen(0, '127.0.0.1', () => resolve(server.address().port)));
}

// The extension's shortcut, pressed as a user does: a key event from the X
// server to the browser's focused window, which the browser itself turns
// into the extension's command (keys sent into a page never reach it).
function pressShortcut(title) {
  // The window is named after the page's title (its start is enough).
  const start = title.slice(0, 40).replace(/[.*+?^${}()|[\]\\]/g, '\\$&');
  const windows = execFileSync('xdotool', ['search', '--onlyvisible', '--name', `^${start}`],
                               { encoding: 'utf8' }).trim().split('\n').filter(Boolean);
  assert.equal(windows.length, 1, `the window of "${title}"`);
  execFileSync('xdotool', ['windowfocus', '--sync', windows[0]]);
  execFileSync('xdotool', ['key', 'alt+shift+s']);
}

async function lastAnswer() {
  return worker.evaluate(async () => (await chrome.storage.local.get('lastAnswer')).lastAnswer || null);
}

async function saveWithShortcut(page, pathName) {
  await worker.evaluate(() => chrome.storage.local.remove('lastAnswer'));
  await page.goto(siteUrl + pathName);
  await page.bringToFront();
  pressShortcut(await page.title());
  return until(`the answer for ${pathName}`, lastAnswer, 30000);
}

before(async () => {
  fs.mkdirSync(out, { recursive: true });
  work = fs.mkdtempSync(path.join(os.tmpdir(), 'brinka-browser-'));
  door = backendDoor();
  const doorPort = await listen(door.server);
  site = http.createServer((request, response) => {
    const body = pages[new URL(request.url, 'http://x').pathname];
    response.writeHead(body ? 200 : 404, { 'Content-Type': 'text/html; charset=utf-8' });
    response.end(body || 'not found');
  });
  siteUrl = `http://127.0.0.1:${await listen(site)}`;

  // A user of their own, signed in on a device of its own.
  const email = `browser-${Date.now()}-${process.pid}@example.com`;
  const password = 'secret-password';
  const signUp = await fetch(new URL('/auth/v1/signup', backend), {
    method: 'POST',
    headers: { apikey: anonKey, 'Content-Type': 'application/json' },
    body: JSON.stringify({ email, password }),
  });
  assert.equal(signUp.status, 200, await signUp.clone().text());
  session = await signUp.json();
  const envFile = path.join(work, 'device.env');
  fs.writeFileSync(envFile, `SUPABASE_URL=http://127.0.0.1:${doorPort}\nSUPABASE_ANON_KEY=${anonKey}\n`);
  const deviceEnv = {
    ...process.env,
    BRINKA_DATA_DIR: path.join(work, 'data'),
    BRINKA_ENV_FILE: envFile,
    BRINKA_SESSION_STORE: 'file',
    XDG_RUNTIME_DIR: fs.mkdtempSync(path.join(work, 'run-')),
  };
  delete deviceEnv.QT_LOGGING_RULES;
  // Not spawnSync: the door to the backend runs on this process's loop.
  const login = await new Promise((resolve) => {
    const child = spawn(cli, ['login', '--email', email, '--password-stdin'], { env: deviceEnv });
    let stderr = '';
    child.stderr.on('data', (chunk) => { stderr += chunk; });
    child.on('close', (status) => resolve({ status, stderr }));
    child.stdin.end(`${password}\n`);
  });
  assert.equal(login.status, 0, login.stderr);

  // The host registered in the throwaway profile, as the package registers
  // it system-wide: a launcher that runs brinka-cli native-host.
  const profile = path.join(work, 'profile');
  const launcher = path.join(work, 'brinka-native-host');
  fs.writeFileSync(launcher, `#!/bin/sh\nexec "${cli}" native-host "$@" 2>>"${path.join(out, 'host.log')}"\n`,
                   { mode: 0o755 });
  fs.mkdirSync(path.join(profile, 'NativeMessagingHosts'), { recursive: true });
  fs.writeFileSync(path.join(profile, 'NativeMessagingHosts', `${HOST_NAME}.json`), JSON.stringify({
    name: HOST_NAME,
    description: 'Brinka',
    path: launcher,
    type: 'stdio',
    allowed_origins: [`chrome-extension://${CHROMIUM_ID}/`],
  }));

  context = await chromium.launchPersistentContext(profile, {
    executablePath: '/usr/bin/chromium',
    headless: false,
    env: deviceEnv,
    viewport: { width: 1000, height: 700 },
    args: [
      `--disable-extensions-except=${extension}`,
      `--load-extension=${extension}`,
      '--disable-features=DisableLoadExtensionCommandLineSwitch',
      '--no-first-run',
      '--no-default-browser-check',
      '--no-sandbox',
    ],
  });
  worker = context.serviceWorkers()[0] || await context.waitForEvent('serviceworker', { timeout: 30000 });
});

after(async () => {
  await context?.close();
  site?.close();
  door?.server.close();
  if (work)
    fs.rmSync(work, { recursive: true, force: true });
  console.log(`browser capture: ${Math.round((Date.now() - started) / 1000)} s`);
});

test('the extension has the id the host manifests name', () => {
  assert.equal(new URL(worker.url()).host, CHROMIUM_ID);
});

test('the shortcut saves the page with its title, once', async () => {
  const page = await context.newPage();
  const answer = await saveWithShortcut(page, '/article');
  assert.equal(answer.outcome, 'saved', JSON.stringify(answer));
  const items = await backendItems(`${siteUrl}/article`);
  assert.equal(items.length, 1);
  assert.equal(items[0].title, 'Loopback article');
  assert.equal(items[0].description, 'Served on loopback');

  // Again: the host answers that it is there, and nothing more is saved.
  const again = await saveWithShortcut(page, '/article');
  assert.equal(again.outcome, 'duplicate', JSON.stringify(again));
  assert.equal((await backendItems(`${siteUrl}/article`)).length, 1);
  await page.close();
});

test('a save while the backend is out of reach waits and arrives by itself', async () => {
  door.close();
  const page = await context.newPage();
  const answer = await saveWithShortcut(page, '/later');
  assert.equal(answer.outcome, 'waiting', JSON.stringify(answer));
  door.open();
  assert.equal((await backendItems(`${siteUrl}/later`)).length, 0);
  const items = await until('the waiting save on the backend',
                            async () => { const found = await backendItems(`${siteUrl}/later`);
                                          return found.length ? found : null; }, 120000);
  assert.equal(items.length, 1);
  assert.equal(items[0].title, 'Saved while offline');
  await page.close();
});

test('a page drawn by a script is saved with what it drew', async () => {
  const page = await context.newPage();
  const answer = await saveWithShortcut(page, '/drawn');
  assert.equal(answer.outcome, 'saved', JSON.stringify(answer));
  const [item] = await backendItems(`${siteUrl}/drawn`);
  assert.equal(item.title, 'Drawn by a script');
  assert.equal(item.description, 'Content the script wrote');
  await page.close();
});

test('a page with a title longer than the host takes is saved with it cut', async () => {
  const page = await context.newPage();
  const answer = await saveWithShortcut(page, '/long');
  assert.equal(answer.outcome, 'saved', JSON.stringify(answer));
  const [item] = await backendItems(`${siteUrl}/long`);
  // Cut to 1000 characters, then its closing space trimmed.
  assert.equal(item.title, 'Long '.repeat(200).trim());
  await page.close();
});
