// Load on a running local backend (loopback only). Four phases:
//  1. for SECONDS, 50 clients mixing sign-in, REST reads and writes and
//     uploads, beside 200 slow clients of each kind (heads trickled line by
//     line, bodies trickled byte by byte, and readers that send requests and
//     never read the answers), which come from other loopback addresses;
//  2. the amplifying query: signed-in reads whose embeds multiply rows,
//     four at once, with the PostgreSQL memory they take;
//  3. a sign-in flood: 1,000 failed sign-ins for the owner's account from
//     another address, 1,000 for random addresses from the owner's own
//     address, and guesses of the current password; then the owner signs in;
//  4. every write the backend acknowledged in phase 1 is there;
//  5. the clients again, across a SIGKILL of the backend and a restart of
//     PostgreSQL: every acknowledged write is there afterwards.
// Prints normal requests' percentiles, the memory of the backend and of
// PostgreSQL, and what each phase got, as JSON.
//   node bench/backend_load.mjs   (BRINKA_TEST_BACKEND_ENV, BRINKA_BACKEND_PID,
//                                  BRINKA_PG_PID, BRINKA_LOAD_SECONDS, default 60)
import { readFileSync, readdirSync } from 'node:fs';
import http from 'node:http';
import net from 'node:net';
import { createHmac, randomUUID } from 'node:crypto';

const env = Object.fromEntries(readFileSync(process.env.BRINKA_TEST_BACKEND_ENV, 'utf8')
  .split('\n').filter((l) => l.includes('=')).map((l) => [l.slice(0, l.indexOf('=')), l.slice(l.indexOf('=') + 1).trim()]));
const url = env.SUPABASE_URL;
const { hostname, port } = new URL(url);
if (!['127.0.0.1', 'localhost'].includes(hostname)) throw new Error('the load test runs against loopback only');
const seconds = Number(process.env.BRINKA_LOAD_SECONDS ?? 60);
const pid = process.env.BRINKA_BACKEND_PID;
let pgPid = process.env.BRINKA_PG_PID;
const CLIENTS = 50, SLOW = 200;
const png = new Uint8Array(20 * 1024).map((_, i) => i % 251);

async function call(method, path, { token, body, type = 'application/json', timeout = 30000 } = {}) {
  const headers = { apikey: env.SUPABASE_ANON_KEY, 'X-Supabase-Api-Version': '2024-01-01' };
  if (token) headers.Authorization = `Bearer ${token}`;
  if (body !== undefined) headers['Content-Type'] = type;
  if (method === 'POST' && path.startsWith('/rest/')) headers.Prefer = 'return=representation';
  const started = performance.now();
  const res = await fetch(url + path, {
    method, headers, body: body === undefined || body instanceof Uint8Array ? body : JSON.stringify(body),
    signal: AbortSignal.timeout(timeout),
  });
  const text = await res.text();
  let json = null;
  try { json = text ? JSON.parse(text) : null; } catch { json = text.slice(0, 200); }
  return { status: res.status, ms: performance.now() - started, json };
}

// A request from a chosen loopback address (fetch cannot pick one).
const agents = new Map();
function callFrom(localAddress, method, path, { body } = {}) {
  if (!agents.has(localAddress)) agents.set(localAddress, new http.Agent({ keepAlive: true, localAddress, maxSockets: 16 }));
  const data = body === undefined ? undefined : JSON.stringify(body);
  return new Promise((resolve) => {
    const started = performance.now();
    const req = http.request({ host: hostname, port, method, path, agent: agents.get(localAddress), timeout: 30000,
      headers: { apikey: env.SUPABASE_ANON_KEY, 'X-Supabase-Api-Version': '2024-01-01', 'Content-Type': 'application/json',
        ...(data ? { 'Content-Length': Buffer.byteLength(data) } : {}) } }, (res) => {
      let text = '';
      res.on('data', (d) => { text += d; });
      res.on('end', () => resolve({ status: res.statusCode, ms: performance.now() - started, text }));
    });
    req.on('error', (e) => resolve({ status: 0, ms: performance.now() - started, text: String(e) }));
    req.on('timeout', () => req.destroy(new Error('timeout')));
    req.end(data);
  });
}

function rssMb(p, field = 'VmRSS') {
  try {
    const m = new RegExp(`${field}:\\s+(\\d+)`).exec(readFileSync(`/proc/${p}/status`, 'utf8'));
    return m ? Number(m[1]) / 1024 : NaN;
  } catch { return NaN; }
}

// PostgreSQL's processes: the postmaster and its children, by their private
// memory (RssAnon: the shared buffers every process maps are left out, they
// are allocated once at start).
function pgProcesses() {
  if (!pgPid) return [];
  const out = [];
  for (const d of readdirSync('/proc')) {
    if (!/^\d+$/.test(d)) continue;
    try {
      const stat = readFileSync(`/proc/${d}/stat`, 'utf8');
      const ppid = stat.slice(stat.lastIndexOf(')') + 2).split(' ')[1];
      if (d === pgPid || ppid === pgPid) out.push({ pid: d, mb: rssMb(d, 'RssAnon') });
    } catch { /* gone */ }
  }
  return out;
}
const pgTotalMb = () => pgProcesses().reduce((a, p) => a + (Number.isFinite(p.mb) ? p.mb : 0), 0);

const headLine = (method, path, extra = []) =>
  [`${method} ${path} HTTP/1.1`, `Host: 127.0.0.1:${port}`, `apikey: ${env.SUPABASE_ANON_KEY}`, ...extra, '', ''].join('\r\n');

// Slow clients. Each opens again when the server cuts it off; counts say how
// often that happened and how many were refused outright.
function slowClients(kind, localAddress, until, counts, readerPath) {
  const open = () => {
    if (Date.now() >= until) return;
    const s = net.connect({ port: Number(port), host: hostname, localAddress });
    let timer;
    s.on('connect', () => {
      counts.opened++;
      if (kind === 'head') {
        s.write(`GET /rest/v1/platform_configs HTTP/1.1\r\nHost: 127.0.0.1:${port}\r\n`);
        timer = setInterval(() => s.write(`X-Slow-${Math.random()}: 1\r\n`), 2000);
      } else if (kind === 'body') {
        s.write(headLine('POST', '/rest/v1/items', ['Content-Type: application/json', 'Content-Length: 100000']));
        s.write('[');
        timer = setInterval(() => s.write(' '), 2000);
      } else {
        // Twenty requests for a large answer at once, and the answers never read.
        s.pause();
        s.write(headLine('GET', readerPath.path, [`Authorization: Bearer ${readerPath.token}`]).repeat(20));
      }
    });
    s.on('error', () => {});
    s.on('close', () => { clearInterval(timer); counts.cut++; setTimeout(open, 200); });
    setTimeout(() => s.destroy(), Math.max(0, until - Date.now()));
  };
  for (let i = 0; i < SLOW; i++) open();
}

async function client(i, until, stats) {
  const email = `load-${i}-${randomUUID()}@example.test`, password = 'load password 1';
  let session;
  while (!session && Date.now() < until) {
    try {
      const r = await call('POST', '/auth/v1/signup', { body: { email, password } });
      stats.push({ kind: 'sign-up', ms: r.ms, ok: r.status === 200 });
      if (r.status === 200) session = r.json;
    } catch (e) {
      stats.push({ kind: 'sign-up', ms: 30000, ok: false, error: String(e) });
      if (!stats.firstError) stats.firstError = `sign-up: ${e}`;
    }
  }
  if (!session) return { me: null, written: [], uploaded: [] };
  const me = session.user.id;
  const written = [], uploaded = [];
  while (Date.now() < until) {
    const roll = Math.random();
    let kind, r;
    try {
      if (roll < 0.05) {
        kind = 'sign-in';
        r = await call('POST', '/auth/v1/token?grant_type=password', { body: { email, password } });
        if (r.status === 200) session = r.json;
      } else if (roll < 0.45) {
        kind = 'read';
        r = await call('GET', `/rest/v1/items?select=*&user_id=eq.${me}&order=created_at.desc&limit=50`, { token: session.access_token });
      } else if (roll < 0.85) {
        kind = 'write';
        const title = `t-${randomUUID()}`;
        r = await call('POST', '/rest/v1/items?select=id,title', { token: session.access_token, body: { user_id: me, url: 'https://example.org', title } });
        if (r.status === 201) written.push({ id: r.json[0].id, title });
      } else {
        kind = 'upload';
        const path = `${me}/${randomUUID()}.png`;
        r = await call('POST', `/storage/v1/object/items/${path}`, { token: session.access_token, body: png, type: 'image/png' });
        if (r.status === 200) uploaded.push(path);
      }
      stats.push({ kind, ms: r.ms, ok: r.status < 300 });
      if (r.status >= 300 && !stats.firstError) stats.firstError = `${kind}: ${r.status} ${JSON.stringify(r.json).slice(0, 200)}`;
    } catch (e) {
      stats.push({ kind, ms: 30000, ok: false, error: String(e) });
      if (!stats.firstError) stats.firstError = String(e);
      await new Promise((r) => setTimeout(r, 100)); // the backend may be down a moment
    }
  }
  return { me, token: session.access_token, written, uploaded };
}

// Every acknowledged write is readable afterwards.
async function lost({ me, token, written, uploaded }) {
  if (!me) return 0;
  const seen = new Map();
  for (let after = 0; ;) {
    const r = await call('GET', `/rest/v1/items?select=id,title&user_id=eq.${me}&id=gt.${after}&order=id.asc&limit=1000`, { token });
    for (const row of r.json) seen.set(row.id, row.title);
    if (r.json.length < 1000) break;
    after = r.json[r.json.length - 1].id;
  }
  let missing = written.filter((w) => seen.get(w.id) !== w.title).length;
  for (const path of uploaded) {
    const r = await fetch(`${url}/storage/v1/object/public/items/${path}`);
    await r.arrayBuffer();
    if (r.status !== 200) missing++;
  }
  return missing;
}

const pct = (sorted, p) => sorted.length ? sorted[Math.min(sorted.length - 1, Math.floor(sorted.length * p))] : NaN;
const round = (x) => Math.round(x);

// An account with one collection of 1,000 items: what the amplifying query
// and the slow readers read.
async function bigAccount() {
  const email = `load-big-${randomUUID()}@example.test`;
  const s = (await call('POST', '/auth/v1/signup', { body: { email, password: 'load password 1' } })).json;
  const token = s.access_token, me = s.user.id;
  const col = (await call('POST', '/rest/v1/collections?select=id', { token, body: { user_id: me, name: 'many' } })).json[0];
  const rows = Array.from({ length: 1000 }, (_, i) => ({ user_id: me, parent_id: col.id, url: `https://example.org/${i}`, title: `item ${i} ${'x'.repeat(400)}` }));
  const r = await call('POST', '/rest/v1/items?select=id', { token, body: rows });
  if (r.status !== 201) throw new Error(`seeding failed: ${r.status}`);
  return { token, me };
}

const report = { seconds, machineLoad: readFileSync('/proc/loadavg', 'utf8').trim() };

// Phase 1.
const big = await bigAccount();
const memory = [rssMb(pid)], pgMemory = [pgTotalMb()];
const until = Date.now() + seconds * 1000;
const sampler = setInterval(() => { memory.push(rssMb(pid)); pgMemory.push(pgTotalMb()); }, 1000);
const stats = [];
const slow = { head: { opened: 0, cut: 0 }, body: { opened: 0, cut: 0 }, reader: { opened: 0, cut: 0 } };
slowClients('head', '127.0.0.2', until, slow.head);
slowClients('body', '127.0.0.3', until, slow.body);
slowClients('reader', '127.0.0.4', until, slow.reader, { path: '/rest/v1/items?select=*&limit=1000', token: big.token });
const results = await Promise.all(Array.from({ length: CLIENTS }, (_, i) => client(i, until, stats)));
clearInterval(sampler);
await new Promise((r) => setTimeout(r, 1000));
Object.assign(report, { clients: CLIENTS, slowClientsOfEachKind: SLOW, slow, firstError: stats.firstError,
  requests: stats.length, failed: stats.filter((s) => !s.ok).length,
  acknowledgedWrites: results.reduce((a, r) => a + r.written.length + r.uploaded.length, 0) });
for (const kind of ['all', 'sign-up', 'sign-in', 'read', 'write', 'upload']) {
  const ms = stats.filter((s) => kind === 'all' || s.kind === kind).map((s) => s.ms).sort((a, b) => a - b);
  report[kind] = { n: ms.length, p50: round(pct(ms, 0.5)), p99: round(pct(ms, 0.99)), max: round(ms[ms.length - 1] ?? NaN) };
}
const finite = (xs) => xs.filter(Number.isFinite);
report.backendRssMb = { start: round(memory[0]), max: round(Math.max(...finite(memory))), end: round(memory[memory.length - 1]) };
report.postgresPrivateMb = { start: round(pgMemory[0]), max: round(Math.max(...finite(pgMemory))), end: round(pgMemory[pgMemory.length - 1]) };

// Phase 2: 1,000 items, each embedding its collection and that collection's
// 1,000 items, eight times over.
{
  const select = Array.from({ length: 8 }, (_, i) => `c${i}:collections!parent_id(i${i}:items(*))`).join(',');
  const path = `/rest/v1/items?select=*,${encodeURIComponent(select)}&limit=1000`;
  const before = new Map(pgProcesses().map((p) => [p.pid, p.mb]));
  let peak = 0;
  const watch = setInterval(() => {
    for (const p of pgProcesses()) peak = Math.max(peak, p.mb - (before.get(p.pid) ?? 0));
  }, 5);
  const answers = await Promise.all(Array.from({ length: 4 }, () => call('GET', path, { token: big.token, timeout: 120000 }).catch((e) => ({ status: 0, ms: NaN, json: String(e) }))));
  clearInterval(watch);
  report.amplifyingQuery = { parallel: 4, statuses: answers.map((a) => a.status), ms: answers.map((a) => round(a.ms)),
    answer: typeof answers[0].json === 'object' && !Array.isArray(answers[0].json) ? answers[0].json : `${answers[0].json?.length ?? 0} rows`,
    postgresGrowthMbPeakOneProcess: round(peak) };
}

// Phase 3.
{
  const email = `load-owner-${randomUUID()}@example.test`, password = 'owner password 1';
  const owner = (await call('POST', '/auth/v1/signup', { body: { email, password } })).json;
  const flood = async (from, emailOf, n = 1000, parallel = 16) => {
    const codes = {};
    let next = 0;
    await Promise.all(Array.from({ length: parallel }, async () => {
      while (next < n) {
        const i = next++;
        const r = await callFrom(from, 'POST', '/auth/v1/token?grant_type=password', { body: { email: emailOf(i), password: `wrong ${i}` } });
        codes[r.status] = (codes[r.status] ?? 0) + 1;
      }
    }));
    return codes;
  };
  const ownerSignsIn = async () => {
    const r = await callFrom('127.0.0.1', 'POST', '/auth/v1/token?grant_type=password', { body: { email, password } });
    return { status: r.status, ms: round(r.ms) };
  };
  const elsewhere = await flood('127.0.0.5', () => email);
  const afterElsewhere = await ownerSignsIn();
  const sameAddress = await flood('127.0.0.1', (i) => `nobody-${i}-${randomUUID()}@example.test`);
  const afterSameAddress = await ownerSignsIn();
  // A token of the owner with no recent sign-in behind it: a change of
  // password then needs the current one.
  const b64 = (o) => Buffer.from(JSON.stringify(o)).toString('base64url');
  const input = `${b64({ alg: 'HS256', typ: 'JWT' })}.${b64({ sub: owner.user.id, role: 'authenticated', aud: 'authenticated', exp: Math.floor(Date.now() / 1000) + 600 })}`;
  const stale = `${input}.${createHmac('sha256', env.BRINKA_JWT_SECRET).update(input).digest('base64url')}`;
  const guesses = {};
  for (let i = 0; i < 30; i++) {
    const r = await call('PUT', '/auth/v1/user', { token: stale, body: { password: `new password ${i}`, current_password: `guess ${i}` } });
    guesses[r.status] = (guesses[r.status] ?? 0) + 1;
  }
  report.signInFlood = { ownerAccountFromElsewhere: elsewhere, ownerThen: afterElsewhere,
    randomAccountsFromOwnersAddress: sameAddress, ownerThenAgain: afterSameAddress, currentPasswordGuesses: guesses };
}

// Phase 4.
report.lostWrites = (await Promise.all(results.map(lost))).reduce((a, b) => a + b, 0);

// Phase 5: the same 50 clients for a while longer, across a SIGKILL of the
// backend (started again at once) and a restart of PostgreSQL; no write the
// backend acknowledged may be lost. (scripts/loadtest gives the commands.)
if (process.env.BRINKA_RESTART_BACKEND && process.env.BRINKA_RESTART_POSTGRES) {
  const { execSync } = await import('node:child_process');
  const crashStats = [];
  const crashUntil = Date.now() + 20000;
  const running = Promise.all(Array.from({ length: CLIENTS }, (_, i) => client(1000 + i, crashUntil, crashStats)));
  await new Promise((r) => setTimeout(r, 5000));
  process.kill(Number(process.env.BRINKA_BACKEND_PID), 'SIGKILL');
  execSync(process.env.BRINKA_RESTART_BACKEND, { shell: '/bin/bash', stdio: 'ignore' });
  await new Promise((r) => setTimeout(r, 5000));
  execSync(process.env.BRINKA_RESTART_POSTGRES, { shell: '/bin/bash', stdio: 'ignore' });
  const crashResults = await running;
  report.crash = {
    requests: crashStats.length, failed: crashStats.filter((x) => !x.ok).length,
    acknowledgedWrites: crashResults.reduce((a, r) => a + r.written.length + r.uploaded.length, 0),
    lostWrites: (await Promise.all(crashResults.map(lost))).reduce((a, b) => a + b, 0),
  };
  report.lostWrites += report.crash.lostWrites;
}
console.log(JSON.stringify(report, null, 2));
for (const a of agents.values()) a.destroy();
const healthy = report.lostWrites === 0 && report.failed <= stats.length * 0.01;
process.exit(healthy ? 0 : 1);
