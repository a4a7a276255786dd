// Load on a running local backend (loopback only), for a fixed time:
// 50 clients mixing sign-in, REST reads and writes and uploads, while 20
// slow-loris connections trickle request heads. Reports latency
// percentiles, the backend's memory, and checks that every write the
// backend acknowledged is there afterwards.
//   node bench/backend_load.mjs   (BRINKA_TEST_BACKEND_ENV, BRINKA_BACKEND_PID,
//                                  BRINKA_LOAD_SECONDS, default 60)
import { readFileSync } from 'node:fs';
import net from 'node:net';
import { randomUUID } from 'node:crypto';

const env = Object.fromEntries(readFileSync(process.env.BRINKA_TEST_BACKEND_ENV, 'utf8')
  .split('\n').filter((l) => l.includes('=')).map((l) => [l.slice(0, l.indexOf('=')), l.slice(l.indexOf('=') + 1).trim()]));
const url = env.SUPABASE_URL;
const { hostname, port } = new URL(url);
if (!['127.0.0.1', 'localhost'].includes(hostname)) throw new Error('the load test runs against loopback only');
const seconds = Number(process.env.BRINKA_LOAD_SECONDS ?? 60);
const pid = process.env.BRINKA_BACKEND_PID;
const CLIENTS = 50, SLOW = 20;
const png = new Uint8Array(20 * 1024).map((_, i) => i % 251);

async function call(method, path, { token, body, type = 'application/json' } = {}) {
  const headers = { apikey: env.SUPABASE_ANON_KEY, 'X-Supabase-Api-Version': '2024-01-01' };
  if (token) headers.Authorization = `Bearer ${token}`;
  if (body !== undefined) headers['Content-Type'] = type;
  if (method === 'POST' && path.startsWith('/rest/')) headers.Prefer = 'return=representation';
  const started = performance.now();
  const res = await fetch(url + path, {
    method, headers, body: body === undefined || body instanceof Uint8Array ? body : JSON.stringify(body),
    signal: AbortSignal.timeout(30000),
  });
  const text = await res.text();
  return { status: res.status, ms: performance.now() - started, json: text ? JSON.parse(text) : null };
}

function rssMb() {
  if (!pid) return NaN;
  const m = /VmRSS:\s+(\d+)/.exec(readFileSync(`/proc/${pid}/status`, 'utf8'));
  return m ? Number(m[1]) / 1024 : NaN;
}

// Slow-loris: each connection sends a request head one short line every two
// seconds; when the server cuts it off, it opens again.
function slowLoris(until, counts) {
  const open = () => {
    if (Date.now() >= until) return;
    const s = net.connect(Number(port), hostname);
    let timer;
    s.on('connect', () => {
      s.write('GET /rest/v1/platform_configs HTTP/1.1\r\n');
      timer = setInterval(() => s.write(`X-Slow-${Math.random()}: 1\r\n`), 2000);
    });
    s.on('error', () => {});
    s.on('close', () => { clearInterval(timer); counts.cut++; open(); });
    setTimeout(() => s.destroy(), Math.max(0, until - Date.now()));
  };
  for (let i = 0; i < SLOW; i++) open();
}

async function client(i, until, stats) {
  const email = `load-${i}-${randomUUID()}@example.test`, password = 'load password 1';
  let session = (await call('POST', '/auth/v1/signup', { body: { email, password } })).json;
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
    } catch (e) {
      stats.push({ kind, ms: 30000, ok: false, error: String(e) });
      if (!stats.firstError) stats.firstError = String(e);
    }
  }
  return { me, token: session.access_token, written, uploaded };
}

// Every acknowledged write is readable afterwards.
async function lost({ me, token, written, uploaded }) {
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

const memory = [rssMb()];
const until = Date.now() + seconds * 1000;
const sampler = setInterval(() => memory.push(rssMb()), 1000);
const stats = [], slow = { cut: 0 };
slowLoris(until, slow);
const results = await Promise.all(Array.from({ length: CLIENTS }, (_, i) => client(i, until, stats)));
clearInterval(sampler);
const missing = (await Promise.all(results.map(lost))).reduce((a, b) => a + b, 0);

const report = { firstError: stats.firstError, seconds, clients: CLIENTS, slowLoris: SLOW, slowLorisCutOff: slow.cut, requests: stats.length,
  failed: stats.filter((s) => !s.ok).length, lostWrites: missing,
  acknowledgedWrites: results.reduce((a, r) => a + r.written.length + r.uploaded.length, 0),
  rssMb: { start: Math.round(memory[0]), max: Math.round(Math.max(...memory.filter(Number.isFinite))), end: Math.round(memory[memory.length - 1]) } };
for (const kind of ['all', 'sign-in', 'read', 'write', 'upload']) {
  const ms = stats.filter((s) => kind === 'all' || s.kind === kind).map((s) => s.ms).sort((a, b) => a - b);
  report[kind] = { n: ms.length, p50: Math.round(pct(ms, 0.5)), p99: Math.round(pct(ms, 0.99)), max: Math.round(ms[ms.length - 1] ?? NaN) };
}
console.log(JSON.stringify(report, null, 2));
const healthy = missing === 0 && report.failed <= stats.length * 0.01;
process.exit(healthy ? 0 : 1);
