// Clients that try to wear the backend down without breaking in: connections
// that hold on, queries that multiply rows, floods of sign-ins and sign-ups,
// accounts that fill the disk, and requests framed to confuse the parser.
// Tests that need other limits than the fixture's start a backend of their
// own over the fixture's database.
//   BRINKA_TEST_BACKEND_ENV, BRINKA_BACKEND_BIN
import { test, describe, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { readFileSync } from 'node:fs';
import http from 'node:http';
import net from 'node:net';
import path from 'node:path';
import { anonKey, client, env, mintToken, newUser, raw, uniqueEmail, url } from '../js/helpers.mjs';

const here = path.dirname(new URL(import.meta.url).pathname);
const work = path.dirname(process.env.BRINKA_TEST_BACKEND_ENV);
const v2024 = { 'X-Supabase-Api-Version': '2024-01-01' };

// A second backend over the fixture's database with other options; stopped
// when the suite ends.
const started = [];
function backendWith(...options) {
  const name = `extra-${started.length}-${process.pid}`;
  const script = `
    set -e
    source "${here}/../../backend/local/cluster.sh"
    work="${work}"
    if [ "$(id -u)" = "0" ]; then pgdata="/var/tmp/brinka-test-pg-$(path_hash "$work")"; else pgdata="$work/pg"; fi
    source "$work/db.port"
    port=$(free_port)
    backend_start "${process.env.BRINKA_BACKEND_BIN}" "$port" "$DB_PORT" "$work/jwt-secret" "$work/storage" \\
      "$work/${name}.log" "$work/${name}.pid" "$pgdata.pgpass" "$@" >&2
    echo "$port"`;
  const port = execFileSync('bash', ['-c', script, '_', ...options], { encoding: 'utf8' }).trim();
  started.push(`${work}/${name}.pid`);
  return { port: Number(port), url: `http://127.0.0.1:${port}`, log: `${work}/${name}.log` };
}
after(() => {
  for (const pidfile of started) {
    execFileSync('bash', ['-c', `source "${here}/../../backend/local/cluster.sh"; backend_stop "$1"`, '_', pidfile]);
  }
});

// A request from a chosen loopback address (fetch cannot choose one).
function from(localAddress, base, method, pathname, { body, headers = {} } = {}) {
  const data = body === undefined ? undefined : JSON.stringify(body);
  const { port } = new URL(base);
  return new Promise((resolve, reject) => {
    const req = http.request({
      host: '127.0.0.1', port, method, path: pathname, localAddress, agent: false,
      headers: { apikey: anonKey, 'Content-Type': 'application/json', ...v2024, ...headers,
        ...(data === undefined ? {} : { 'Content-Length': Buffer.byteLength(data) }) },
    }, (res) => {
      let text = '';
      res.on('data', (d) => { text += d; });
      res.on('end', () => {
        let json;
        try { json = JSON.parse(text); } catch { json = undefined; }
        resolve({ status: res.statusCode, json, text });
      });
    });
    req.on('error', reject);
    req.end(data);
  });
}

// Raw bytes on one connection; resolves with everything the server sent
// until it closed or `wait` ms passed.
function exchange(port, bytes, { wait = 1500, localAddress } = {}) {
  return new Promise((resolve) => {
    const sock = net.connect({ port, host: '127.0.0.1', localAddress });
    let data = '';
    const done = () => { sock.destroy(); resolve(data); };
    const timer = setTimeout(done, wait);
    sock.on('data', (d) => { data += d.toString('latin1'); });
    sock.on('close', () => { clearTimeout(timer); resolve(data); });
    sock.on('error', () => {});
    sock.on('connect', () => sock.write(bytes));
  });
}
const statuses = (text) => [...text.matchAll(/HTTP\/1\.1 (\d{3}) /g)].map((m) => Number(m[1]));

function opened(port, localAddress) {
  return new Promise((resolve) => {
    const s = net.connect({ port, host: '127.0.0.1', localAddress }, () => resolve(s));
    s.on('error', () => {});
  });
}

describe('slow clients', () => {
  test('connections that trickle heads, trickle bodies or never read hold no worker', async () => {
    const b = backendWith('--workers', '2');
    const u = await newUser('slow');
    // An answer far larger than the socket buffers, for the readers to refuse.
    const rows = Array.from({ length: 200 }, (_, i) => ({ user_id: u.user.id, title: `${i} ${'x'.repeat(2000)}` }));
    assert.equal((await raw('POST', '/rest/v1/items', { token: u.session.access_token, body: rows })).status, 201);
    const head = (method, target, extra = []) =>
      [`${method} ${target} HTTP/1.1`, `Host: 127.0.0.1:${b.port}`, `apikey: ${anonKey}`, ...extra, '', ''].join('\r\n');
    const socks = [];
    for (let i = 0; i < 4; i++) {
      const heads = await opened(b.port);
      heads.write('GET /rest/v1/platform_configs HTTP/1.1\r\n');
      const bodies = await opened(b.port);
      bodies.write(head('POST', '/rest/v1/items', ['Content-Type: application/json', 'Content-Length: 1000']) + '[');
      const reader = await opened(b.port);
      reader.pause();
      reader.write(head('GET', '/rest/v1/items?select=*', [`Authorization: Bearer ${u.session.access_token}`]).repeat(50));
      socks.push(heads, bodies, reader);
    }
    try {
      await new Promise((r) => setTimeout(r, 300));
      for (let i = 0; i < 10; i++) {
        const r = await fetch(`${b.url}/rest/v1/platform_configs?select=*`, { headers: { apikey: anonKey }, signal: AbortSignal.timeout(5000) });
        assert.equal(r.status, 200, `request ${i} beside twelve slow clients and two workers`);
        await r.text();
      }
    } finally {
      for (const s of socks) s.destroy();
    }
  });

  test('connections are capped per client address', async () => {
    const b = backendWith('--max-connections-per-address', '4');
    const held = await Promise.all(Array.from({ length: 4 }, () => opened(b.port, '127.0.0.2')));
    try {
      await new Promise((r) => setTimeout(r, 200));
      const refused = await exchange(b.port, `GET /auth/v1/health HTTP/1.1\r\nHost: 127.0.0.1\r\napikey: x\r\n\r\n`, { localAddress: '127.0.0.2' });
      assert.deepEqual(statuses(refused), [503]);
      const elsewhere = await from('127.0.0.3', b.url, 'GET', '/rest/v1/platform_configs?select=*');
      assert.equal(elsewhere.status, 200, 'another address is still served');
    } finally {
      for (const s of held) s.destroy();
    }
  });
});

describe('request framing', () => {
  const { port } = new URL(url);
  const head = (method, target, extra = []) =>
    [`${method} ${target} HTTP/1.1`, `Host: 127.0.0.1:${port}`, `apikey: ${anonKey}`, ...extra, '', ''].join('\r\n');

  test('a body sent with a GET is not served as a request of its own', async () => {
    const inner = head('GET', '/auth/v1/health', ['Connection: close']);
    const text = await exchange(Number(port), head('GET', '/rest/v1/platform_configs?select=id', [`Content-Length: ${inner.length}`]) + inner);
    assert.deepEqual(statuses(text), [200]);
  });

  test('a body too large for its route is refused before it is asked for', async () => {
    const text = await exchange(Number(port), head('POST', '/rest/v1/items', ['Content-Type: application/json', 'Content-Length: 5000000', 'Expect: 100-continue']));
    assert.deepEqual(statuses(text), [413], 'no 100 Continue ahead of the refusal');
    const small = await exchange(Number(port), head('POST', '/rest/v1/rpc/nothing_here', ['Content-Type: application/json', 'Content-Length: 2', 'Expect: 100-continue', 'Connection: close']), { wait: 300 });
    assert.deepEqual(statuses(small), [100], 'an acceptable body is asked for');
  });

  test('ambiguous framing is refused', async () => {
    const cases = [
      ['a length and chunks', ['Content-Length: 5', 'Transfer-Encoding: chunked']],
      ['two lengths', ['Content-Length: 2', 'Content-Length: 40']],
    ];
    for (const [what, extra] of cases) {
      const text = await exchange(Number(port), head('POST', '/rest/v1/items', ['Content-Type: application/json', ...extra]) + '{}\r\n\r\n');
      assert.deepEqual(statuses(text), [400], what);
    }
  });

  test('a line break in the path does not make a line of its own in the log', async () => {
    const log = `${work}/backend.log`;
    const marker = `forged-${process.pid}-${Date.now()}`;
    await raw('GET', `/rest/v1/x%0aPOST%20/${marker}%20200%200ms`);
    await raw('GET', '/auth/v1/health');
    const lines = readFileSync(log, 'utf8').split('\n').filter((l) => l.includes(marker));
    assert.equal(lines.length, 1);
    assert.ok(lines[0].startsWith('GET '), lines[0]);
  });

  test('text that is not UTF-8 in a column name is a 400 naming the column', async () => {
    const u = await newUser('utf8');
    for (const query of ['select=%ff%fe', '%ff%fe=eq.1', 'order=%ff%fe']) {
      const r = await raw('GET', `/rest/v1/items?${query}`, { token: u.session.access_token });
      assert.equal(r.status, 400, `${query}: ${r.text}`);
      assert.equal(r.json.code, '42703', query);
    }
  });
});

// SQL as the cluster's superuser, through its socket.
function superuser(sql) {
  const script = `
    source "${here}/../../backend/local/cluster.sh"
    work="${work}"
    if [ "$(id -u)" = "0" ]; then pgdata="/var/tmp/brinka-test-pg-$(path_hash "$work")"; else pgdata="$work/pg"; fi
    source "$work/db.port"
    as_pg psql -X -q -tA -v ON_ERROR_STOP=1 -h "$pgdata.sock" -p "$DB_PORT" -U postgres -d brinka`;
  return execFileSync('bash', ['-c', script], { input: sql, encoding: 'utf8' }).trim();
}

describe('what one request may cost', () => {
  let u;
  before(async () => {
    u = await newUser('cost');
    const col = (await u.sb.from('collections').insert({ name: 'many', user_id: u.user.id }).select().single()).data;
    const rows = Array.from({ length: 300 }, (_, i) => ({ user_id: u.user.id, parent_id: col.id, title: `item ${i}` }));
    assert.equal((await u.sb.from('items').insert(rows)).error, null);
  });

  test('each request keeps to its role\'s statement_timeout and work_mem', async () => {
    const fn = `request_limits_${process.pid}`;
    superuser(`create function public.${fn}() returns text language sql stable as
      $$ select current_setting('statement_timeout') || ' ' || current_setting('work_mem') $$;
      grant execute on function public.${fn}() to anon, authenticated;`);
    try {
      const anon = await raw('POST', `/rest/v1/rpc/${fn}`, { body: {} });
      assert.equal(anon.json, '3s 4MB', anon.text);
      const user = await raw('POST', `/rest/v1/rpc/${fn}`, { body: {}, token: u.session.access_token });
      assert.equal(user.json, '8s 8MB', user.text);
    } finally {
      superuser(`drop function public.${fn}();`);
    }
  });

  test('embeds that multiply rows stop at the limit with a 400 naming it', async () => {
    const select = Array.from({ length: 4 }, (_, i) => `c${i}:collections!parent_id(i${i}:items(id))`).join(',');
    const r = await raw('GET', `/rest/v1/items?select=id,${encodeURIComponent(select)}`, { token: u.session.access_token });
    assert.equal(r.status, 400, r.text.slice(0, 300));
    assert.equal(r.json.code, 'PT400');
    assert.match(r.json.message, /more than 5000 embedded rows/);
    const fine = await raw('GET', `/rest/v1/items?select=id,collection:collections!parent_id(*)`, { token: u.session.access_token });
    assert.equal(fine.status, 200, 'one embedded row each is well within it');
    assert.equal(fine.json.length, 300);
  });

  test('rows an offset skips are not embedded into, nor counted against the limit', async () => {
    // 301 embedded rows per item: a page of 10 is 3,010, the 290 rows the
    // offset walks past would be 87,290.
    const select = encodeURIComponent('c:collections!parent_id(i:items(id))');
    const r = await raw('GET', `/rest/v1/items?select=id,${select}&order=id&limit=10&offset=280`,
      { token: u.session.access_token });
    assert.equal(r.status, 200, r.text.slice(0, 300));
    assert.equal(r.json.length, 10);
    assert.equal(r.json[0].c.i.length, 300);
  });

  test('answers are capped in size, and writes over the cap leave nothing behind', async () => {
    const b = backendWith('--max-answer-bytes', '20000');
    const get = await fetch(`${b.url}/rest/v1/items?select=*`, { headers: { apikey: anonKey, Authorization: `Bearer ${u.session.access_token}` } });
    const body = await get.json();
    assert.equal(get.status, 400);
    assert.match(body.message, /more than 20000 bytes/);
    const title = `big-${Date.now()}`;
    const rows = Array.from({ length: 100 }, () => ({ user_id: u.user.id, title, description: 'y'.repeat(300) }));
    const post = await fetch(`${b.url}/rest/v1/items`, { method: 'POST', body: JSON.stringify(rows),
      headers: { apikey: anonKey, Authorization: `Bearer ${u.session.access_token}`, 'Content-Type': 'application/json', Prefer: 'return=representation' } });
    assert.equal(post.status, 400);
    const { count } = await u.sb.from('items').select('id', { count: 'exact', head: true }).eq('title', title);
    assert.equal(count, 0, 'the refused insert was rolled back');
  });
});

describe('what one account may keep', () => {
  test('an insert past the account\'s row limit fails as a whole with a clear error', async () => {
    const u = await newUser('rows');
    const service = client(env.SUPABASE_SERVICE_ROLE_KEY);
    assert.equal((await service.from('account_usage').update({ row_limit: 5 }).eq('user_id', u.user.id)).error, null);
    const rows = (n) => Array.from({ length: n }, (_, i) => ({ user_id: u.user.id, title: `r${i}` }));
    assert.equal((await u.sb.from('items').insert(rows(3))).error, null);
    const over = await u.sb.from('items').insert(rows(3));
    assert.equal(over.error?.code, '23514');
    assert.match(over.error.message, /most items and collections it may keep \(5\)/);
    assert.equal((await u.sb.from('items').insert(rows(2))).error, null, 'up to the limit is fine');
    const collection = await u.sb.from('collections').insert({ name: 'c', user_id: u.user.id });
    assert.equal(collection.error?.code, '23514', 'collections count too');
    const { count } = await u.sb.from('items').select('id', { count: 'exact', head: true });
    assert.equal(count, 5);
    // Deleting makes room again.
    const [first] = (await u.sb.from('items').select('id').limit(1)).data;
    assert.equal((await u.sb.from('items').delete().eq('id', first.id)).error, null);
    assert.equal((await u.sb.from('collections').insert({ name: 'c', user_id: u.user.id })).error, null);
    const usage = (await u.sb.from('account_usage').select('rows_used').single()).data;
    assert.equal(usage.rows_used, 5);
  });

  test('an account\'s rows are capped in bytes too', async () => {
    const u = await newUser('bytes');
    const service = client(env.SUPABASE_SERVICE_ROLE_KEY);
    assert.equal((await service.from('account_usage').update({ byte_limit: 20000 }).eq('user_id', u.user.id)).error, null);
    const [row] = (await u.sb.from('items').insert({ user_id: u.user.id, title: 'small' }).select('id')).data;
    const grown = await u.sb.from('items').update({ description: 'z'.repeat(30000) }).eq('id', row.id);
    assert.equal(grown.error?.code, '23514');
    assert.match(grown.error.message, /most space/);
  });
});

describe('sign-in and sign-up floods', () => {
  const password = 'owner password 1';
  const signIn = (b, address, email, pw) =>
    from(address, b.url, 'POST', '/auth/v1/token?grant_type=password', { body: { email, password: pw } });

  test('failures from elsewhere never lock the owner out', async () => {
    const b = backendWith();
    const email = uniqueEmail('owner');
    assert.equal((await from('127.0.0.1', b.url, 'POST', '/auth/v1/signup', { body: { email, password } })).status, 200);
    const codes = [];
    for (let i = 0; i < 12; i++) codes.push((await signIn(b, '127.0.0.2', email, `wrong ${i}`)).status);
    assert.deepEqual(codes.slice(-2), [429, 429], 'the guessing client is held back');
    assert.equal((await signIn(b, '127.0.0.1', email, password)).status, 200, 'the owner signs in where they signed up');
    assert.equal((await signIn(b, '127.0.0.3', email, password)).status, 429, 'a client the account never used waits');
    // The owner's own address, failing for many other accounts (one host in
    // front of many clients).
    for (let i = 0; i < 35; i++) await signIn(b, '127.0.0.1', uniqueEmail('nobody'), 'wrong 1');
    assert.equal((await signIn(b, '127.0.0.1', uniqueEmail('nobody'), 'wrong 1')).status, 429, 'that address is held back');
    assert.equal((await signIn(b, '127.0.0.1', email, password)).status, 200, 'yet the owner still signs in');
  });

  test('guesses of the current password count as failed sign-ins', async () => {
    const b = backendWith();
    const email = uniqueEmail('change');
    const signup = await from('127.0.0.1', b.url, 'POST', '/auth/v1/signup', { body: { email, password } });
    const stale = mintToken({ sub: signup.json.user.id, role: 'authenticated', aud: 'authenticated', exp: Math.floor(Date.now() / 1000) + 600 });
    const change = (current) => from('127.0.0.2', b.url, 'PUT', '/auth/v1/user', { body: { password: 'taken over 1', current_password: current }, headers: { Authorization: `Bearer ${stale}` } });
    const codes = [];
    for (let i = 0; i < 11; i++) codes.push((await change(`guess ${i}`)).status);
    assert.deepEqual([codes[0], codes[9], codes[10]], [400, 400, 429]);
    assert.equal((await change(password)).status, 429, 'not even the right one is checked now');
    assert.equal((await signIn(b, '127.0.0.2', email, password)).status, 429, 'and sign-in from there waits too');
    assert.equal((await signIn(b, '127.0.0.1', email, password)).status, 200);
  });

  test('sign-ups are limited per client and in all', async () => {
    const b = backendWith('--sign-up-limit', '2', '--total-sign-up-limit', '3');
    const signUp = (address) => from(address, b.url, 'POST', '/auth/v1/signup', { body: { email: uniqueEmail('flood'), password } });
    const codes = [];
    for (let i = 0; i < 3; i++) codes.push((await signUp('127.0.0.2')).status);
    assert.deepEqual(codes, [200, 200, 429]);
    assert.equal((await signUp('127.0.0.3')).status, 200, 'another client may');
    const limited = await signUp('127.0.0.4');
    assert.equal(limited.status, 429, 'until the total is reached');
    assert.equal(limited.json.code, 'over_request_rate_limit');
  });
});
