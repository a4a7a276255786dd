// Row-level security as the app relies on it: a second user reaches none of
// the first user's rows or files, and search text never widens a filter.
import { test, describe, before } from 'node:test';
import assert from 'node:assert/strict';
import { client, newUser, url } from './helpers.mjs';

describe('a second user', () => {
  let a, b, aCollection, aItem, aPath, bItem;
  before(async () => {
    a = await newUser('owner');
    b = await newUser('intruder');
    aCollection = (await a.sb.from('collections').insert({ name: 'Private', user_id: a.user.id }).select().single()).data;
    aItem = (await a.sb.from('items').insert({ user_id: a.user.id, url: 'https://secret.org', title: 'Secret', parent_id: aCollection.id }).select().single()).data;
    bItem = (await b.sb.from('items').insert({ user_id: b.user.id, url: 'https://mine.org', title: 'Mine' }).select().single()).data;
    aPath = `${a.user.id}/2024-01-01/secret.png`;
    const up = await a.sb.storage.from('items').upload(aPath, new Uint8Array([1, 2, 3]), { contentType: 'image/png' });
    assert.equal(up.error, null);
  });

  test('reads nothing of the first user', async () => {
    const reads = [
      ['items', 'user_id', () => a.user.id],
      ['items', 'id', () => aItem.id],
      ['collections', 'user_id', () => a.user.id],
      ['profiles', 'id', () => a.user.id],
      ['user_storage_usage', 'user_id', () => a.user.id],
      ['account_deletion_requests', 'user_id', () => a.user.id],
    ];
    for (const [table, column, value] of reads) {
      const { data, error } = await b.sb.from(table).select('*').eq(column, value());
      assert.equal(error, null, table);
      assert.deepEqual(data, [], `${table} by ${column}`);
    }
    const anon = await client().from('items').select('*');
    assert.deepEqual(anon.data, [], 'anon sees no items');
  });

  test('cannot write the first user\'s rows', async () => {
    const writes = [
      ['update item', () => b.sb.from('items').update({ title: 'pwned' }).eq('id', aItem.id).select()],
      ['delete item', () => b.sb.from('items').delete().eq('id', aItem.id).select()],
      ['update collection', () => b.sb.from('collections').update({ name: 'pwned' }).eq('id', aCollection.id).select()],
      ['delete collection', () => b.sb.from('collections').delete().eq('id', aCollection.id).select()],
      ['update profile', () => b.sb.from('profiles').update({ full_name: 'pwned' }).eq('id', a.user.id).select()],
      ['raise own quota', () => b.sb.from('user_storage_usage').update({ quota: 100000 }).eq('user_id', b.user.id).select()],
    ];
    for (const [what, run] of writes) {
      const { data, error } = await run();
      assert.equal(error, null, what);
      assert.deepEqual(data, [], what);
    }
    const still = await a.sb.from('items').select('title').eq('id', aItem.id).single();
    assert.equal(still.data.title, 'Secret');
    const col = await a.sb.from('collections').select('name').eq('id', aCollection.id).single();
    assert.equal(col.data.name, 'Private');
    const prof = await a.sb.from('profiles').select('full_name').eq('id', a.user.id).single();
    assert.notEqual(prof.data.full_name, 'pwned');
  });

  test('cannot insert rows carrying the first user\'s id or collection', async () => {
    const inserts = [
      ['item for another user', () => b.sb.from('items').insert({ user_id: a.user.id, url: 'x', title: 'x' }).select()],
      ['collection for another user', () => b.sb.from('collections').insert({ user_id: a.user.id, name: 'x' }).select()],
      ['item in another user\'s collection', () => b.sb.from('items').insert({ user_id: b.user.id, url: 'x', parent_id: aCollection.id }).select()],
      ['sub-collection of another user\'s', () => b.sb.from('collections').insert({ user_id: b.user.id, name: 'x', parent_id: aCollection.id }).select()],
      ['move own item into another user\'s collection', () => b.sb.from('items').update({ parent_id: aCollection.id }).eq('id', bItem.id).select()],
      ['give own item away', () => b.sb.from('items').update({ user_id: a.user.id }).eq('id', bItem.id).select()],
      ['write the configuration', () => b.sb.from('platform_configs').insert({ configs: { windows_min_v: '99.0.0' } }).select()],
    ];
    for (const [what, run] of inserts) {
      const { error, status } = await run();
      assert.ok(error, what);
      assert.equal(error.code, '42501', what);
      assert.equal(status, 403, what);
    }
  });

  test('cannot reorder the first user\'s collections', async () => {
    const before = (await a.sb.from('collections').select('position').eq('id', aCollection.id).single()).data.position;
    const r = await b.sb.rpc('reorder_collection', { p_id: aCollection.id, p_prev_id: null, p_next_id: null });
    assert.ok(r.error);
    const after = (await a.sb.from('collections').select('position').eq('id', aCollection.id).single()).data.position;
    assert.equal(after, before);
  });

  test('cannot embed the first user\'s collection through its own row', async () => {
    // Even if the id were guessed, the embedded row is filtered by the same policies.
    const r = await b.sb.from('items').select('*,collection:collections!parent_id(*)').eq('id', bItem.id).single();
    assert.equal(r.data.collection, null);
  });

  test('cannot upload into or delete from the first user\'s folder', async () => {
    const up = await b.sb.storage.from('items').upload(`${a.user.id}/2024-01-01/evil.png`, new Uint8Array([9]), { contentType: 'image/png' });
    assert.equal(String(up.error?.statusCode), '403');
    const over = await b.sb.storage.from('items').upload(aPath, new Uint8Array([9]), { contentType: 'image/png', upsert: true });
    assert.ok(over.error, 'upsert over another user\'s file');
    const rm = await b.sb.storage.from('items').remove([aPath]);
    assert.deepEqual(rm.data, []);
    const pub = await fetch(`${url}/storage/v1/object/public/items/${aPath}`);
    assert.deepEqual(new Uint8Array(await pub.arrayBuffer()), new Uint8Array([1, 2, 3]));
    const anonUp = await client().storage.from('items').upload(`${a.user.id}/anon.png`, new Uint8Array([9]));
    assert.equal(String(anonUp.error?.statusCode), '403');
  });
});

describe('search text', () => {
  const titles = ['a,b', '(paren)', 'v1.2', 'key:value', 'say "hi"', 'back\\slash', '100% sure', 'plain'];
  let u;
  before(async () => {
    u = await newUser('search');
    await u.sb.from('items').insert(titles.map((t) => ({ user_id: u.user.id, url: 'https://e.org', title: t, description: 'd' })));
    // Someone else's rows must never come back, whatever the text.
    const other = await newUser('search-other');
    await other.sb.from('items').insert(titles.map((t) => ({ user_id: other.user.id, url: 'https://e.org', title: t })));
  });

  // How the client quotes the search value.
  const quoted = (t) => `"%${t.replace(/\\/g, '\\\\').replace(/"/g, '\\"')}%"`;
  const search = (t) => u.sb.from('items').select('title').eq('user_id', u.user.id)
    .or(`title.ilike.${quoted(t)},description.ilike.${quoted(t)}`);

  test('special characters match literally', async () => {
    const cases = [
      [',', ['a,b']], ['a,b', ['a,b']], ['(', ['(paren)']], ['paren)', ['(paren)']], ['1.2', ['v1.2']],
      [':', ['key:value']], ['"hi"', ['say "hi"']], ['% sure', ['100% sure']], ['zzz', []],
    ];
    for (const [text, expected] of cases) {
      const { data, error } = await search(text);
      assert.equal(error, null, text);
      assert.deepEqual(data.map((r) => r.title).sort(), [...expected].sort(), `search ${JSON.stringify(text)}`);
    }
  });

  test('crafted text cannot add conditions', async () => {
    const hostile = [
      'x",user_id.neq.00000000-0000-0000-0000-000000000000',
      'x%"),or(title.neq.',
      '\\',
      '")',
      'a\\",title.ilike."%',
    ];
    for (const text of hostile) {
      const { data, error } = await search(text);
      if (error) {
        assert.equal(error.code, 'PGRST100', text);
      } else {
        for (const row of data) assert.ok(titles.includes(row.title), text);
        assert.ok(data.length <= 1, `search ${JSON.stringify(text)} widened to ${data.length} rows`);
      }
    }
  });
});
