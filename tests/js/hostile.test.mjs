// What an attacker with the anon key (or an account) can send: each test
// names the weakness it guards against and shows the server refuses it and
// keeps serving.
import { test, describe, before } from 'node:test';
import assert from 'node:assert/strict';
import net from 'node:net';
import { gzipSync } from 'node:zlib';
import { anonKey, client, env, mintToken, newUser, raw, stillServing, uniqueEmail, url } from './helpers.mjs';

const { hostname, port } = new URL(url);
const v2024 = { 'X-Supabase-Api-Version': '2024-01-01' };

// One raw exchange on its own connection: writes the parts (a string, a
// Buffer, or an async generator of them) and resolves with the status line
// and body once the server answered or closed.
function exchange(parts) {
  return new Promise((resolve) => {
    const sock = net.connect(Number(port), hostname);
    let data = Buffer.alloc(0);
    let done = false;
    const finish = () => {
      if (done) return;
      done = true;
      sock.destroy();
      const text = data.toString('latin1');
      const status = Number(/^HTTP\/1\.1 (\d{3})/.exec(text)?.[1] ?? 0);
      const body = text.slice(text.indexOf('\r\n\r\n') + 4);
      let json;
      try { json = JSON.parse(body); } catch { json = undefined; }
      resolve({ status, text, json });
    };
    sock.on('data', (d) => {
      data = Buffer.concat([data, d]);
      const head = data.indexOf('\r\n\r\n');
      const length = /content-length: (\d+)/i.exec(data.toString('latin1'));
      if (head > 0 && length && data.length >= head + 4 + Number(length[1])) finish();
    });
    sock.on('close', finish);
    sock.on('error', () => {});
    sock.on('connect', async () => {
      try {
        if (typeof parts === 'string' || Buffer.isBuffer(parts)) sock.write(parts);
        else for await (const p of parts) { if (done) break; if (!sock.write(p)) await new Promise((r) => sock.once('drain', r)); }
      } catch { /* the server may close while the body is still being sent */ }
    });
  });
}

const head = (method, path, extra = []) =>
  [`${method} ${path} HTTP/1.1`, `Host: 127.0.0.1:${port}`, `apikey: ${anonKey}`, ...extra, '', ''].join('\r\n');

describe('requests that try to exhaust the server', () => {
  test('deeply nested JSON gets a 400 in each API\'s shape', async () => {
    // Valid JSON that nests 300,000 levels deep: copying or printing it
    // recursively would overflow the stack.
    const deep = `${'['.repeat(300000)}${']'.repeat(300000)}`;
    const u = await newUser('deep');
    const cases = [
      ['POST', '/rest/v1/items', `{"title":${deep}}`, (j) => j.code === 'PGRST102'],
      ['PATCH', `/rest/v1/items?user_id=eq.${u.user.id}`, `{"tags":${deep}}`, (j) => j.code === 'PGRST102'],
      ['POST', '/rest/v1/rpc/reorder_collection', `{"p_id":${deep}}`, (j) => j.code === 'PGRST102'],
      ['POST', '/auth/v1/signup', `{"email":"${uniqueEmail()}","password":"long enough","data":{"x":${deep}}}`, (j) => j.code === 'bad_json'],
      ['PUT', '/auth/v1/user', `{"data":{"x":${deep}}}`, (j) => j.code === 'bad_json'],
      ['DELETE', '/storage/v1/object/items', `{"prefixes":${deep}}`, (j) => j.statusCode === '400'],
    ];
    for (const [method, path, body, shape] of cases) {
      const r = await raw(method, path, { body, token: u.session.access_token, headers: { 'Content-Type': 'application/json', ...v2024 } });
      assert.equal(r.status, 400, `${path}: ${r.text.slice(0, 200)}`);
      assert.ok(shape(r.json), `${path}: ${r.text.slice(0, 200)}`);
    }
    let nested = 1;
    for (let i = 0; i < 1000; i++) nested = [nested];
    const token = mintToken({ role: 'authenticated', aud: 'authenticated', exp: 4102444800, sub: u.user.id, x: nested });
    assert.equal((await raw('GET', '/rest/v1/items', { token })).status, 401);
    assert.ok(await stillServing());
  });

  test('bodies are capped whatever their transfer encoding', async () => {
    const declared = await exchange(head('POST', '/rest/v1/items', ['Content-Type: application/json', 'Content-Length: 5000000']));
    assert.equal(declared.status, 413);
    assert.equal(declared.json.code, 'PGRST413');
    async function* chunked() {
      yield head('POST', '/rest/v1/items', ['Content-Type: application/json', 'Transfer-Encoding: chunked']);
      const chunk = 'x'.repeat(65536);
      for (let i = 0; i < 64; i++) yield `${chunk.length.toString(16)}\r\n${chunk}\r\n`; // 4 MiB
      yield '0\r\n\r\n';
    }
    const streamed = await exchange(chunked());
    assert.equal(streamed.status, 413, streamed.text.slice(0, 300));
    assert.ok(await stillServing());
  });

  test('compressed request bodies are refused', async () => {
    const bomb = gzipSync(Buffer.alloc(64 * 1024 * 1024)); // 64 MiB of zeros in about 64 KiB
    for (const encoding of ['gzip', 'deflate', 'br']) {
      const r = await exchange(Buffer.concat([
        Buffer.from(head('POST', '/rest/v1/items', ['Content-Type: application/json', `Content-Encoding: ${encoding}`, `Content-Length: ${bomb.length}`])),
        bomb,
      ]));
      assert.equal(r.status, 415, encoding);
    }
    assert.ok(await stillServing());
  });

  test('request heads are capped in size and lines', async () => {
    const cases = [
      ['a header line without an end', `GET /rest/v1/platform_configs HTTP/1.1\r\nHost: 127.0.0.1\r\nX-Pad: ${'a'.repeat(200000)}`],
      ['a long header line', head('GET', '/rest/v1/platform_configs', [`X-Pad: ${'a'.repeat(20000)}`])],
      ['too many header lines', head('GET', '/rest/v1/platform_configs', Array.from({ length: 200 }, (_, i) => `X-H${i}: 1`))],
    ];
    for (const [what, text] of cases) {
      const r = await exchange(text);
      assert.equal(r.status, 431, what);
    }
    assert.ok(await stillServing());
  });

  test('a head that arrives too slowly is cut off', async () => {
    const r = await exchange(`GET /rest/v1/platform_configs HTTP/1.1\r\nHost: 127.0.0.1\r\n`);
    assert.equal(r.status, 408);
  });

  test('idle and slow connections do not stop the server', async () => {
    const idle = await Promise.all(Array.from({ length: 100 }, () => new Promise((resolve) => {
      const s = net.connect(Number(port), hostname, () => resolve(s));
      s.on('error', () => {});
    })));
    const slow = idle.slice(0, 20);
    for (const s of slow) s.write('GET /rest/v1/platform_configs HTTP/1.1\r\n');
    try {
      for (let i = 0; i < 20; i++) assert.ok(await stillServing(), `request ${i} with 100 idle connections open`);
    } finally {
      for (const s of idle) s.destroy();
    }
  });

  test('only loopback Host names are served', async () => {
    const cases = [
      ['rebinding.example', 421], [`rebinding.example:${port}`, 421], ['127.0.0.1.rebind.example', 421],
      [`localhost:${port}`, 200], [`127.0.0.1:${port}`, 200], [`[::1]:${port}`, 200],
    ];
    for (const [host, status] of cases) {
      const r = await exchange(`GET /rest/v1/platform_configs HTTP/1.1\r\nHost: ${host}\r\napikey: ${anonKey}\r\nConnection: close\r\n\r\n`);
      assert.equal(r.status, status, host);
    }
    const none = await exchange(`GET /rest/v1/platform_configs HTTP/1.1\r\napikey: ${anonKey}\r\n\r\n`);
    assert.equal(none.status, 421, 'no Host');
  });

  test('embeds are bounded', async () => {
    const u = await newUser('embeds');
    const many = Array.from({ length: 17 }, (_, i) => `c${i}:collections!parent_id(*)`).join(',');
    const r = await raw('GET', `/rest/v1/items?select=*,${encodeURIComponent(many)}`, { token: u.session.access_token });
    assert.equal(r.status, 400);
    assert.equal(r.json.code, 'PGRST100');
    const nested = `${'parent:parent_id('.repeat(12)}*${')'.repeat(12)}`;
    const deep = await raw('GET', `/rest/v1/collections?select=${encodeURIComponent(nested)}`, { token: u.session.access_token });
    assert.equal(deep.status, 400);
    const logic = `${'or('.repeat(20)}id.eq.1${')'.repeat(20)}`;
    const tree = await raw('GET', `/rest/v1/items?and=(${encodeURIComponent(logic)})`, { token: u.session.access_token });
    assert.equal(tree.status, 400);
  });
});

describe('stored files', () => {
  let u;
  before(async () => { u = await newUser('files'); });

  test('only the bucket\'s raster types are stored', async () => {
    const cases = [
      ['page.html', 'text/html', '<script>alert(1)</script>'],
      ['logo.svg', 'image/svg+xml', '<svg xmlns="http://www.w3.org/2000/svg" onload="alert(1)"/>'],
      ['x.bin', 'application/octet-stream', 'x'],
    ];
    for (const [name, type, body] of cases) {
      const r = await raw('POST', `/storage/v1/object/items/${u.user.id}/${name}`, { token: u.session.access_token, body, headers: { 'Content-Type': type } });
      assert.equal(r.status, 400, name);
      assert.equal(r.json.statusCode, '415', name);
    }
    const usage = await u.sb.from('user_storage_usage').select('file_count').eq('user_id', u.user.id).single();
    assert.equal(usage.data.file_count, 0);
  });

  test('objects are served so they cannot run as a page', async () => {
    const path = `${u.user.id}/pic.png`;
    assert.equal((await u.sb.storage.from('items').upload(path, new Uint8Array([137, 80, 78, 71]), { contentType: 'image/png' })).error, null);
    const r = await fetch(`${url}/storage/v1/object/public/items/${path}`);
    assert.equal(r.status, 200);
    assert.equal(r.headers.get('x-content-type-options'), 'nosniff');
    assert.match(r.headers.get('content-security-policy'), /default-src 'none'/);
    assert.equal(r.headers.get('content-disposition'), null, 'a picture shows inline');
  });

  test('the storage quota holds on upload', async () => {
    const q = await newUser('quota');
    const service = client(env.SUPABASE_SERVICE_ROLE_KEY);
    assert.equal((await service.from('user_storage_usage').update({ quota: 1 }).eq('user_id', q.user.id)).error, null);
    const part = new Uint8Array(600 * 1024);
    const first = await q.sb.storage.from('items').upload(`${q.user.id}/a.png`, part, { contentType: 'image/png' });
    assert.equal(first.error, null);
    const second = await q.sb.storage.from('items').upload(`${q.user.id}/b.png`, part, { contentType: 'image/png' });
    assert.equal(String(second.error?.statusCode), '413');
    const usage = await q.sb.from('user_storage_usage').select('file_count,bytes_used').eq('user_id', q.user.id).single();
    assert.deepEqual([usage.data.file_count, Number(usage.data.bytes_used)], [1, part.length]);
  });
});

describe('sessions', () => {
  const calls = (token, userId) => [
    ['REST', async () => (await raw('GET', '/rest/v1/items?select=id', { token })).status, 401],
    ['storage', async () => (await raw('POST', `/storage/v1/object/items/${userId}/s.png`, { token, body: new Uint8Array([1]), headers: { 'Content-Type': 'image/png' } })).status, 400],
    ['get user', async () => (await raw('GET', '/auth/v1/user', { token, headers: v2024 })).status, 403],
    ['update user', async () => (await raw('PUT', '/auth/v1/user', { token, body: { data: { full_name: 'x' } }, headers: v2024 })).status, 403],
  ];

  test('sign-out ends the access token at once', async () => {
    const u = await newUser('signout');
    const token = u.session.access_token;
    assert.equal((await raw('GET', '/rest/v1/items?select=id', { token })).status, 200);
    assert.equal((await raw('POST', '/auth/v1/logout?scope=local', { token })).status, 204);
    for (const [what, run, status] of calls(token, u.user.id)) assert.equal(await run(), status, what);
  });

  test('changing the password needs a recent sign-in or the current one, and ends other sessions', async () => {
    const u = await newUser('password');
    const other = await client().auth.signInWithPassword({ email: u.email, password: u.password });
    const fresh = await raw('PUT', '/auth/v1/user', { token: u.session.access_token, body: { email: uniqueEmail('moved') }, headers: v2024 });
    assert.equal(fresh.status, 200, 'a sign-in of a moment ago may change the e-mail');
    for (const [what, run, status] of calls(other.data.session.access_token, u.user.id)) assert.equal(await run(), status, `other session: ${what}`);
    const renewed = await raw('POST', '/auth/v1/token?grant_type=refresh_token', { body: { refresh_token: other.data.session.refresh_token }, headers: v2024 });
    assert.equal(renewed.status, 400, 'the other session cannot be renewed');

    // A token of the account without a recent sign-in behind it.
    const now = Math.floor(Date.now() / 1000);
    const stale = mintToken({ sub: u.user.id, role: 'authenticated', aud: 'authenticated', exp: now + 600 });
    const refused = await raw('PUT', '/auth/v1/user', { token: stale, body: { password: 'taken over 1' }, headers: v2024 });
    assert.equal(refused.status, 401);
    assert.equal(refused.json.code, 'reauthentication_needed');
    const wrong = await raw('PUT', '/auth/v1/user', { token: stale, body: { password: 'taken over 1', current_password: 'guess' }, headers: v2024 });
    assert.equal(wrong.status, 400);
    const proven = await raw('PUT', '/auth/v1/user', { token: stale, body: { password: 'new password 1', current_password: u.password }, headers: v2024 });
    assert.equal(proven.status, 200);
  });

  test('tokens without expiry, for another audience or not yet valid are refused', async () => {
    const u = await newUser('claims');
    const now = Math.floor(Date.now() / 1000);
    const base = { sub: u.user.id, role: 'authenticated', aud: 'authenticated', exp: now + 600 };
    const cases = [
      ['no exp', { ...base, exp: undefined }],
      ['another audience', { ...base, aud: 'someone-else' }],
      ['no audience', { ...base, aud: undefined }],
      ['not valid yet', { ...base, nbf: now + 3600 }],
      ['session that does not exist', { ...base, session_id: '00000000-0000-0000-0000-000000000000' }],
    ];
    assert.equal((await raw('GET', '/rest/v1/items?select=id', { token: mintToken(base) })).status, 200, 'the well-formed token works');
    for (const [what, claims] of cases) {
      const token = mintToken(JSON.parse(JSON.stringify(claims)));
      assert.equal((await raw('GET', '/rest/v1/items?select=id', { token })).status, 401, what);
      assert.equal((await raw('GET', '/auth/v1/user', { token, headers: v2024 })).status, 403, what);
    }
  });
});

describe('sign-in', () => {
  test('failed sign-ins for one address are limited with the 429 shape', async () => {
    const u = await newUser('guess');
    const attempt = (password) => raw('POST', '/auth/v1/token?grant_type=password', { body: { email: u.email, password }, headers: v2024 });
    for (let i = 0; i < 10; i++) assert.equal((await attempt(`wrong ${i}`)).status, 400);
    const limited = await attempt(u.password);
    assert.equal(limited.status, 429, 'even the right password waits');
    assert.deepEqual(limited.json, { code: 'over_request_rate_limit', message: 'Request rate limit reached' });
    const other = await newUser('guess-other');
    assert.equal((await client().auth.signInWithPassword({ email: other.email, password: other.password })).error, null, 'other addresses still sign in');
  });

  test('NUL bytes in credentials are refused, not cut short', async () => {
    const email = uniqueEmail('nul');
    const r = await raw('POST', '/auth/v1/signup', { body: { email, password: 'abc\u0000defgh' }, headers: v2024 });
    assert.equal(r.status, 400);
    const signIn = await raw('POST', '/auth/v1/token?grant_type=password', { body: { email, password: 'abc' }, headers: v2024 });
    assert.equal(signIn.status, 400, 'no account with the password "abc" was made');
    const u = await newUser('nulrest');
    const q = await raw('GET', `/rest/v1/items?title=eq.${encodeURIComponent('a\u0000b')}`, { token: u.session.access_token });
    assert.equal(q.status, 400);
  });
});

describe('ids, trees and errors', () => {
  let u;
  before(async () => { u = await newUser('ids'); });

  test('the backend numbers rows; clients cannot choose or change ids', async () => {
    const cases = [
      ['item with an id', () => u.sb.from('items').insert({ id: 999999999, user_id: u.user.id, url: 'https://e.org' }).select()],
      ['collection with an id', () => u.sb.from('collections').insert({ id: 999999999, user_id: u.user.id, name: 'x' }).select()],
    ];
    for (const [what, run] of cases) {
      const { error, status } = await run();
      assert.ok(error, what);
      assert.equal(status, 400, what);
    }
    const item = (await u.sb.from('items').insert({ user_id: u.user.id, url: 'https://e.org' }).select().single()).data;
    const moved = await u.sb.from('items').update({ id: item.id + 1000000 }).eq('id', item.id).select();
    assert.ok(moved.error, 'an id cannot be changed');
  });

  test('a collection cannot become its own ancestor', async () => {
    const add = async (name, parent_id = null) => (await u.sb.from('collections').insert({ name, user_id: u.user.id, parent_id }).select().single()).data;
    const a = await add('A');
    const b = await add('B', a.id);
    const c = await add('C', b.id);
    for (const [what, id, parent] of [['itself', a.id, a.id], ['its child', a.id, b.id], ['its grandchild', a.id, c.id]]) {
      const r = await u.sb.from('collections').update({ parent_id: parent }).eq('id', id).select();
      assert.ok(r.error, what);
      assert.equal(r.error.code, '23514', what);
    }
    const fine = await u.sb.from('collections').update({ parent_id: a.id }).eq('id', c.id).select();
    assert.equal(fine.error, null);
  });

  test('database errors carry no row details, and share tokens are unique per account only', async () => {
    const col = (await u.sb.from('collections').insert({ name: 'shared', user_id: u.user.id, share_token: `t-${u.user.id}` }).select().single()).data;
    const dup = await u.sb.from('collections').insert({ name: 'x', user_id: u.user.id, share_token: col.share_token }).select();
    assert.equal(dup.error.code, '23505');
    assert.equal(dup.error.details, null);
    assert.ok(!JSON.stringify(dup.error).includes(col.share_token), 'the key\'s value is not echoed');
    // Another account's insert tells nothing about the tokens this one holds.
    const other = await newUser('ids-other');
    const theirs = await other.sb.from('collections').insert({ name: 'x', user_id: other.user.id, share_token: col.share_token }).select();
    assert.equal(theirs.error, null);
  });
});
