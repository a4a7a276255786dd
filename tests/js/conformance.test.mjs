// The official JavaScript client against brinka-backend: the calls the app
// makes, end to end.
import { test, describe } from 'node:test';
import assert from 'node:assert/strict';
import { client, newUser, raw, uniqueEmail, url } from './helpers.mjs';

describe('auth', () => {
  test('sign-up confirms at once and creates the profile and storage rows', async () => {
    const { sb, user, session } = await newUser('signup', 'Ada');
    assert.ok(session.access_token && session.refresh_token && session.expires_in);
    assert.equal(user.user_metadata.full_name, 'Ada');
    const { data, error } = await sb.from('profiles').select('*,user_storage_usage!user_id(*)').eq('id', user.id).single();
    assert.equal(error, null);
    assert.equal(data.full_name, 'Ada');
    assert.equal(data.email, user.email);
    assert.ok(!Array.isArray(data.user_storage_usage), 'one-to-one embed is an object');
    assert.equal(data.user_storage_usage.bytes_used, 0);
    assert.equal(data.user_storage_usage.quota, 50);
  });

  test('password sign-in and its failures', async () => {
    const { email, password } = await newUser('signin');
    const sb = client();
    const ok = await sb.auth.signInWithPassword({ email, password });
    assert.equal(ok.error, null);
    assert.equal(ok.data.user.email, email);

    const cases = [
      { what: 'wrong password', run: () => sb.auth.signInWithPassword({ email, password: 'nope-nope' }), status: 400, code: 'invalid_credentials', message: 'Invalid login credentials' },
      { what: 'unknown e-mail', run: () => sb.auth.signInWithPassword({ email: uniqueEmail(), password }), status: 400, code: 'invalid_credentials' },
      { what: 'already registered', run: () => sb.auth.signUp({ email, password }), status: 422, code: 'user_already_exists', message: 'User already registered' },
      { what: 'weak password', run: () => sb.auth.signUp({ email: uniqueEmail(), password: '123' }), status: 422, code: 'weak_password' },
    ];
    for (const c of cases) {
      const { error } = await c.run();
      assert.ok(error, c.what);
      assert.equal(error.status, c.status, c.what);
      assert.equal(error.code, c.code, c.what);
      if (c.message) assert.equal(error.message, c.message, c.what);
    }
  });

  test('error bodies follow the API version header', async () => {
    const body = { email: uniqueEmail(), password: 'wrong-pass' };
    const newer = await raw('POST', '/auth/v1/token?grant_type=password', { body, headers: { 'X-Supabase-Api-Version': '2024-01-01' } });
    assert.deepEqual(newer.json, { code: 'invalid_credentials', message: 'Invalid login credentials' });
    const older = await raw('POST', '/auth/v1/token?grant_type=password', { body });
    assert.deepEqual(older.json, { code: 400, error_code: 'invalid_credentials', msg: 'Invalid login credentials' });
  });

  test('refresh rotates the token and refuses the old one', async () => {
    const { sb, session } = await newUser('refresh');
    const { data, error } = await sb.auth.refreshSession({ refresh_token: session.refresh_token });
    assert.equal(error, null);
    assert.notEqual(data.session.refresh_token, session.refresh_token);
    const reused = await raw('POST', '/auth/v1/token?grant_type=refresh_token', { body: { refresh_token: session.refresh_token }, headers: { 'X-Supabase-Api-Version': '2024-01-01' } });
    assert.equal(reused.status, 400);
    assert.equal(reused.json.code, 'refresh_token_already_used');
    const unknown = await raw('POST', '/auth/v1/token?grant_type=refresh_token', { body: { refresh_token: 'no-such-token' }, headers: { 'X-Supabase-Api-Version': '2024-01-01' } });
    assert.equal(unknown.json.code, 'refresh_token_not_found');
  });

  test('user read, update and sign-out', async () => {
    const { sb, session, user } = await newUser('update', 'Before');
    const got = await sb.auth.getUser(session.access_token);
    assert.equal(got.data.user.id, user.id);
    const upd = await sb.auth.updateUser({ data: { full_name: 'After', avatar_url: `${user.id}/a.png` } });
    assert.equal(upd.error, null);
    assert.equal(upd.data.user.user_metadata.full_name, 'After');
    assert.equal(upd.data.user.user_metadata.email, user.email, 'metadata is merged, not replaced');

    const out = await raw('POST', '/auth/v1/logout?scope=local', { token: session.access_token });
    assert.equal(out.status, 204);
    const refresh = await raw('POST', '/auth/v1/token?grant_type=refresh_token', { body: { refresh_token: session.refresh_token } });
    assert.equal(refresh.status, 400);
  });

  test('password reset answers an empty object', async () => {
    const { email } = await newUser('recover');
    const r = await raw('POST', '/auth/v1/recover?redirect_to=brinka%3A%2F%2Freset', { body: { email } });
    assert.equal(r.status, 200);
    assert.deepEqual(r.json, {});
  });
});

describe('tables', () => {
  test('an answer holds at most 1,000 rows and tells the exact count when asked', async () => {
    const { sb, user } = await newUser('cap');
    const rows = Array.from({ length: 1200 }, (_, i) => ({ user_id: user.id, url: `https://example.com/${i}`, title: `Row ${i}` }));
    assert.equal((await sb.from('items').insert(rows)).error, null);
    const capped = await sb.from('items').select('id', { count: 'exact' }).eq('user_id', user.id).order('id');
    assert.equal(capped.error, null);
    assert.equal(capped.data.length, 1000);
    assert.equal(capped.count, 1200);
    const last = capped.data[capped.data.length - 1].id;
    const rest = await sb.from('items').select('id', { count: 'exact' }).eq('user_id', user.id).gt('id', last).order('id');
    assert.equal(rest.data.length, 200);
    assert.equal(rest.count, 200);
  });

  test('collections with their parent, items with their collection', async () => {
    const { sb, user } = await newUser('tables');
    const sel = '*, parent:parent_id(*)';
    const root = await sb.from('collections').insert({ name: 'Root', user_id: user.id, parent_id: null, path: null, breadcrumb: null, icon: null, public: false, position: 0, pinned: false }).select(sel).single();
    assert.equal(root.error, null);
    assert.equal(root.data.parent, null);
    const child = await sb.from('collections').insert({ name: 'Child', user_id: user.id, parent_id: root.data.id, breadcrumb: ['Root', 'Child'], path: [1, 2] }).select(sel).single();
    assert.equal(child.error, null);
    assert.equal(child.data.parent.id, root.data.id);
    assert.deepEqual(child.data.breadcrumb, ['Root', 'Child']);
    assert.deepEqual(child.data.path, [1, 2]);

    const item = await sb.from('items').insert({
      user_id: user.id, url: 'https://example.org/a', title: 'A page', description: null, thumbnail_url: null,
      content_type: 'article', tags: ['x', 'y'], parent_id: child.data.id, platform: 'example.org',
      relatedLinks: ['https://example.org/b'], color: '#FF6B6B', is_pinned: false,
    }).select('*,collection:collections!parent_id(*)').single();
    assert.equal(item.error, null);
    assert.equal(item.data.collection.id, child.data.id);
    assert.deepEqual(item.data.relatedLinks, ['https://example.org/b']);
    assert.deepEqual(item.data.tags, ['x', 'y']);
    assert.ok(item.data.created_at && item.data.updated_at);

    const unsorted = await sb.from('items').insert({ user_id: user.id, url: 'https://example.org/c', title: 'No folder', parent_id: null }).select('*,collection:collections!parent_id(*)').single();
    assert.equal(unsorted.data.collection, null);

    const list = await sb.from('collections').select(sel).eq('user_id', user.id).order('pinned', { ascending: false, nullsFirst: false }).order('position', { ascending: true, nullsFirst: false });
    assert.equal(list.data.length, 2);
    assert.equal(list.data.find((c) => c.id === child.data.id).parent.name, 'Root');
  });

  test('update advances updated_at and returns the row; single() of no row is 406', async () => {
    const { sb, user } = await newUser('update-row');
    const ins = await sb.from('items').insert({ user_id: user.id, url: 'https://e.org', title: 'T' }).select().single();
    await new Promise((r) => setTimeout(r, 20));
    const upd = await sb.from('items').update({ is_pinned: true, title: 'T2' }).eq('id', ins.data.id).select('*,collection:collections!parent_id(*)').single();
    assert.equal(upd.error, null);
    assert.equal(upd.data.is_pinned, true);
    assert.ok(new Date(upd.data.updated_at) > new Date(ins.data.updated_at));

    const none = await sb.from('items').update({ title: 'x' }).eq('id', 987654321).select().single();
    assert.equal(none.error.code, 'PGRST116');
    assert.equal(none.status, 406);
    const noneRead = await sb.from('platform_configs').select('*').eq('id', -1).single();
    assert.equal(noneRead.status, 406);
  });

  test('filters, order and paging', async () => {
    const { sb, user } = await newUser('filters');
    const rows = Array.from({ length: 5 }, (_, i) => ({ user_id: user.id, url: `https://e.org/${i}`, title: `Item ${i}`, is_pinned: i === 3 }));
    const ins = await sb.from('items').insert(rows).select();
    assert.equal(ins.data.length, 5);
    const ids = ins.data.map((r) => r.id);

    const page = await sb.from('items').select('*').eq('user_id', user.id).order('is_pinned', { ascending: false, nullsFirst: false }).order('created_at', { ascending: false, nullsFirst: false }).range(1, 2);
    assert.equal(page.data.length, 2);
    const first = await sb.from('items').select('title').eq('user_id', user.id).order('is_pinned', { ascending: false }).limit(1);
    assert.equal(first.data[0].title, 'Item 3');

    const cases = [
      { q: () => sb.from('items').select('id').in('id', ids.slice(0, 2)), n: 2 },
      { q: () => sb.from('items').select('id').eq('user_id', user.id).is('parent_id', null), n: 5 },
      { q: () => sb.from('items').select('id').eq('user_id', user.id).eq('is_pinned', true), n: 1 },
      { q: () => sb.from('items').select('id').eq('user_id', user.id).gt('updated_at', new Date(Date.now() - 60000).toISOString()), n: 5 },
      { q: () => sb.from('items').select('id').eq('user_id', user.id).gt('updated_at', new Date(Date.now() + 60000).toISOString()), n: 0 },
      { q: () => sb.from('items').select('id').eq('user_id', user.id).neq('title', 'Item 0'), n: 4 },
    ];
    for (const [i, c] of cases.entries()) {
      const { data, error } = await c.q();
      assert.equal(error, null, `case ${i}`);
      assert.equal(data.length, c.n, `case ${i}`);
    }
  });

  test('delete answers 204 and removes the row', async () => {
    const { sb, user } = await newUser('delete');
    const c = await sb.from('collections').insert({ name: 'Gone', user_id: user.id }).select().single();
    const del = await sb.from('collections').delete().eq('id', c.data.id);
    assert.equal(del.status, 204);
    const left = await sb.from('collections').select('id').eq('id', c.data.id);
    assert.equal(left.data.length, 0);
  });

  test('reorder_collection places a collection between its neighbours', async () => {
    const { sb, user } = await newUser('reorder');
    const made = [];
    for (const name of ['a', 'b', 'c']) {
      made.push((await sb.from('collections').insert({ name, user_id: user.id, position: 0 }).select().single()).data);
    }
    const [a, b, c] = made;
    assert.ok(a.position < b.position && b.position < c.position, 'new collections go last');
    const order = async () => (await sb.from('collections').select('name').eq('user_id', user.id).order('position')).data.map((r) => r.name).join('');
    const moves = [
      { args: { p_id: c.id, p_prev_id: null, p_next_id: a.id }, expect: 'cab' },
      { args: { p_id: c.id, p_prev_id: a.id, p_next_id: b.id }, expect: 'acb' },
      { args: { p_id: a.id, p_prev_id: b.id, p_next_id: null }, expect: 'cba' },
    ];
    for (const m of moves) {
      const r = await sb.rpc('reorder_collection', m.args);
      assert.equal(r.error, null);
      assert.equal(await order(), m.expect);
    }
  });

  test('request_account_deletion records one open request', async () => {
    const { sb, user } = await newUser('deletion');
    const first = await sb.rpc('request_account_deletion');
    assert.equal(first.error, null);
    assert.equal(first.data.status, 'pending');
    assert.equal(first.data.user_id, user.id);
    const again = await sb.rpc('request_account_deletion');
    assert.equal(again.data.id, first.data.id);
    const anon = await client().rpc('request_account_deletion');
    assert.ok(anon.error);
  });

  test('platform_configs is readable without signing in', async () => {
    const { data, error } = await client().from('platform_configs').select('*').single();
    assert.equal(error, null);
    assert.equal(data.configs.windows_min_v, '0.0.0');
  });

  test('responses carry the backend clock', async () => {
    const r = await fetch(`${url}/rest/v1/platform_configs?select=*`, { headers: { apikey: (await import('./helpers.mjs')).anonKey } });
    const date = new Date(r.headers.get('date'));
    assert.ok(Math.abs(date.getTime() - Date.now()) < 60000);
  });
});

describe('storage', () => {
  test('upload, duplicate, public read, usage and removal', async () => {
    const { sb, user } = await newUser('storage');
    const path = `${user.id}/2024-01-02/1700000000000-000042.png`;
    const bytes = new Uint8Array(2048).map((_, i) => i % 251);
    const up = await sb.storage.from('items').upload(path, bytes, { contentType: 'image/png', upsert: false });
    assert.equal(up.error, null);
    assert.equal(up.data.path, path);

    const dup = await sb.storage.from('items').upload(path, bytes, { contentType: 'image/png', upsert: false });
    assert.ok(dup.error);
    assert.equal(String(dup.error.statusCode), '409');

    const pub = await fetch(`${url}/storage/v1/object/public/items/${path}?quality=75`);
    assert.equal(pub.status, 200);
    assert.equal(pub.headers.get('content-type'), 'image/png');
    assert.deepEqual(new Uint8Array(await pub.arrayBuffer()), bytes);

    const usage = async () => (await sb.from('user_storage_usage').select('*').eq('user_id', user.id).single()).data;
    let u = await usage();
    assert.equal(Number(u.bytes_used), 2048);
    assert.equal(u.file_count, 1);

    const second = `${user.id}/2024-01-02/second.jpg`;
    await sb.storage.from('avatars').upload(second, new Uint8Array(100), { contentType: 'image/jpeg' });
    u = await usage();
    assert.equal(Number(u.bytes_used), 2148);
    assert.equal(u.file_count, 2);

    const rm = await sb.storage.from('items').remove([path, `${user.id}/never-stored.png`]);
    assert.equal(rm.error, null);
    assert.deepEqual(rm.data.map((o) => o.name), [path]);
    u = await usage();
    assert.equal(Number(u.bytes_used), 100);
    assert.equal(u.file_count, 1);

    const gone = await fetch(`${url}/storage/v1/object/public/items/${path}`);
    assert.equal(gone.status, 400);
    assert.equal((await gone.json()).statusCode, '404');
  });
});
