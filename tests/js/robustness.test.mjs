// Bad input of every kind gets its error body, and the server keeps serving.
import { test, describe, before } from 'node:test';
import assert from 'node:assert/strict';
import { env, mintToken, newUser, raw, stillServing } from './helpers.mjs';

describe('bad requests', () => {
  let u;
  before(async () => { u = await newUser('robust'); });

  test('REST rejects each with its PostgREST code', async () => {
    const cases = [
      { what: 'malformed JSON', method: 'POST', path: '/rest/v1/items', body: '{"title": ', headers: { 'Content-Type': 'application/json' }, status: 400, code: 'PGRST102' },
      { what: 'unknown table', method: 'GET', path: '/rest/v1/nope?select=*', status: 404, code: 'PGRST205' },
      { what: 'unknown column in filter', method: 'GET', path: '/rest/v1/items?nope=eq.1', status: 400, code: '42703' },
      { what: 'unknown column in body', method: 'POST', path: '/rest/v1/items', body: { nope: 1 }, status: 400, code: 'PGRST204' },
      { what: 'injection in column name', method: 'GET', path: `/rest/v1/items?${encodeURIComponent('title"; drop table items;--')}=eq.1`, status: 400, code: '42703' },
      { what: 'injection in select', method: 'GET', path: `/rest/v1/items?select=${encodeURIComponent('id,(select 1)')}`, status: 400 },
      { what: 'cast in select', method: 'GET', path: `/rest/v1/items?select=${encodeURIComponent('id::text')}`, status: 400, code: 'PGRST100' },
      { what: 'injection in order', method: 'GET', path: `/rest/v1/items?order=${encodeURIComponent('title;drop table items')}`, status: 400 },
      { what: 'bad order direction', method: 'GET', path: '/rest/v1/items?order=title.sideways', status: 400, code: 'PGRST100' },
      { what: 'bad limit', method: 'GET', path: '/rest/v1/items?limit=1;select', status: 400, code: 'PGRST100' },
      { what: 'unknown operator', method: 'GET', path: '/rest/v1/items?title=like2.x', status: 400, code: 'PGRST100' },
      { what: 'unclosed logic tree', method: 'GET', path: `/rest/v1/items?or=${encodeURIComponent('(title.eq.1')}`, status: 400, code: 'PGRST100' },
      { what: 'unterminated quote', method: 'GET', path: `/rest/v1/items?or=${encodeURIComponent('(title.eq."x)')}`, status: 400, code: 'PGRST100' },
      { what: 'unknown embed', method: 'GET', path: `/rest/v1/items?select=${encodeURIComponent('*,nope(*)')}`, status: 400, code: 'PGRST200' },
      { what: 'bad value type', method: 'GET', path: '/rest/v1/items?id=eq.abc', status: 400, code: '22P02' },
      { what: 'unknown function', method: 'POST', path: '/rest/v1/rpc/nope', body: {}, status: 404, code: 'PGRST202' },
      { what: 'wrong function arguments', method: 'POST', path: '/rest/v1/rpc/reorder_collection', body: { p_nope: 1 }, status: 404, code: 'PGRST202' },
      { what: 'body over 1 MiB', method: 'POST', path: '/rest/v1/items', body: { title: 'x'.repeat(1100000) }, status: 413 },
    ];
    for (const c of cases) {
      const r = await raw(c.method, c.path, { body: c.body, headers: c.headers, token: u.session.access_token });
      assert.equal(r.status, c.status, `${c.what}: ${r.text.slice(0, 200)}`);
      assert.ok(r.json && typeof r.json.message === 'string', `${c.what} has an error body`);
      if (c.code) assert.equal(r.json.code, c.code, c.what);
      assert.ok(await stillServing(), `serving after ${c.what}`);
    }
    const table = await raw('GET', '/rest/v1/items?select=id', { token: u.session.access_token });
    assert.equal(table.status, 200, 'items table survived');
  });

  test('value text is data, never SQL', async () => {
    const values = ["'; drop table items;--", '1 or 1=1', '%', '\\', '"', ')', '(x,y)'];
    for (const v of values) {
      const r = await raw('GET', `/rest/v1/items?title=eq.${encodeURIComponent(v)}&select=id`, { token: u.session.access_token });
      assert.equal(r.status, 200, v);
      assert.deepEqual(r.json, [], v);
    }
  });

  test('tokens and keys are checked', async () => {
    const now = Math.floor(Date.now() / 1000);
    const claims = { sub: u.user.id, role: 'authenticated', aud: 'authenticated', exp: now + 600 };
    const cases = [
      { what: 'garbage token', token: 'garbage', rest: 401, authStatus: 403 },
      { what: 'expired token', token: mintToken({ ...claims, exp: now - 10 }), rest: 401, authStatus: 403, message: 'JWT expired' },
      { what: 'wrong signature', token: mintToken(claims, 'another secret that is long enough!!'), rest: 401, authStatus: 403 },
      { what: 'unsigned token', token: `${Buffer.from('{"alg":"none"}').toString('base64url')}.${Buffer.from(JSON.stringify(claims)).toString('base64url')}.`, rest: 401, authStatus: 403 },
      { what: 'unknown role', token: mintToken({ ...claims, role: 'postgres' }), rest: 401, authStatus: null },
    ];
    for (const c of cases) {
      const r = await raw('GET', '/rest/v1/items?select=id', { token: c.token });
      assert.equal(r.status, c.rest, c.what);
      assert.equal(r.json.code, 'PGRST301', c.what);
      if (c.message) assert.equal(r.json.message, c.message, c.what);
      if (c.authStatus) {
        const a = await raw('GET', '/auth/v1/user', { token: c.token, headers: { 'X-Supabase-Api-Version': '2024-01-01' } });
        assert.equal(a.status, c.authStatus, c.what);
        assert.equal(a.json.code, 'bad_jwt', c.what);
      }
      const s = await raw('POST', `/storage/v1/object/items/${u.user.id}/t.png`, { token: c.token, body: new Uint8Array([1]) });
      assert.equal(s.status, 400, c.what);
      assert.equal(s.json.statusCode, '400', c.what);
    }
    const noBearer = await raw('GET', '/auth/v1/user', { headers: { 'X-Supabase-Api-Version': '2024-01-01' } });
    assert.equal(noBearer.status, 401);
    assert.equal(noBearer.json.code, 'no_authorization');
    const noKey = await raw('GET', '/rest/v1/platform_configs', { headers: { apikey: undefined } });
    assert.equal(noKey.status, 401);
    const badKey = await raw('GET', '/rest/v1/platform_configs', { headers: { apikey: 'not-a-key' } });
    assert.equal(badKey.status, 401);
    const service = await raw('GET', '/rest/v1/items?select=id&limit=1', { headers: { apikey: env.SUPABASE_SERVICE_ROLE_KEY }, token: env.SUPABASE_SERVICE_ROLE_KEY });
    assert.equal(service.status, 200, 'the service key is accepted');
    assert.ok(await stillServing());
  });

  test('storage refuses bad names, missing objects and oversized uploads', async () => {
    const token = u.session.access_token;
    const names = ['..%2F..%2Fetc%2Fpasswd', `${u.user.id}%2F..%2F..%2Fx.png`, `${u.user.id}%2F.%2Fx.png`, `${u.user.id}%2F%00x.png`, `${u.user.id}%2F%2Fx.png`];
    for (const n of names) {
      const r = await raw('POST', `/storage/v1/object/items/${n}`, { token, body: new Uint8Array([1]), headers: { 'Content-Type': 'image/png' } });
      assert.equal(r.status, 400, n);
      assert.ok(r.json.statusCode, n);
    }
    const missing = await raw('GET', `/storage/v1/object/public/items/${u.user.id}/none.png?quality=75`);
    assert.equal(missing.status, 400);
    assert.equal(missing.json.statusCode, '404');
    const noBucket = await raw('POST', `/storage/v1/object/nope/${u.user.id}/x.png`, { token, body: new Uint8Array([1]) });
    assert.equal(noBucket.json.statusCode, '404');

    const big = new Uint8Array(60 * 1024 * 1024);
    let r;
    try {
      r = await raw('POST', `/storage/v1/object/items/${u.user.id}/big.bin`, { token, body: big, headers: { 'Content-Type': 'application/octet-stream' } });
    } catch (e) {
      r = null; // the server may close the connection after refusing the body
    }
    if (r) {
      assert.equal(r.status, 413);
      assert.equal(r.json.statusCode, '413');
    }
    assert.ok(await stillServing(), 'serving after a 60 MiB upload');
    const usage = await u.sb.from('user_storage_usage').select('file_count').eq('user_id', u.user.id).single();
    assert.equal(usage.data.file_count, 0, 'nothing was stored');
  });
});
