// The readable copies' table: one row per item, upserted by item, private
// to its user, gone with its item, kept to its size, counted in the meter
// and read in keyset pages.
import { test, describe, before } from 'node:test';
import assert from 'node:assert/strict';
import { client, env, newUser, raw } from './helpers.mjs';

const copy = (itemId, text = 'First paragraph.\n\nSecond one.') => ({
  item_id: itemId,
  text,
  blocks: [{ type: 'paragraph', text }],
  title: 'A page',
  direction: 'ltr',
  word_count: text.split(/\s+/).length,
  extracted_at: '2026-01-02T03:04:05Z',
  extractor_version: 1,
});

async function newItem(u, url = 'https://example.org/a') {
  const { data, error } = await u.sb.from('items').insert({ url, title: 'Item' }).select().single();
  assert.equal(error, null);
  return data;
}

async function bytesUsed(u) {
  const { data, error } = await u.sb.from('user_storage_usage').select('bytes_used').eq('user_id', u.user.id).single();
  assert.equal(error, null);
  return Number(data.bytes_used);
}

describe('item_contents', () => {
  let a, b, aItem, bItem;
  before(async () => {
    a = await newUser('copies-a');
    b = await newUser('copies-b');
    aItem = await newItem(a);
    bItem = await newItem(b);
  });

  test('an upsert by item keeps one row, the backend sets its times and owner', async () => {
    const first = await a.sb.from('item_contents').upsert(copy(aItem.id, 'one two'), { onConflict: 'item_id' }).select().single();
    assert.equal(first.error, null);
    assert.equal(first.data.user_id, a.user.id);
    const sentTime = '2000-01-01T00:00:00Z';
    const again = await a.sb.from('item_contents')
      .upsert({ ...copy(aItem.id, 'three four five'), updated_at: sentTime }, { onConflict: 'item_id' }).select().single();
    assert.equal(again.error, null);
    assert.equal(again.data.text, 'three four five');
    assert.ok(new Date(again.data.updated_at) > new Date(first.data.updated_at), 'a write moves updated_at');
    const rows = await a.sb.from('item_contents').select('item_id').eq('item_id', aItem.id);
    assert.equal(rows.data.length, 1);
  });

  test('an upsert names only real columns of its key', async () => {
    const headers = { Prefer: 'resolution=merge-duplicates,return=representation' };
    for (const onConflict of ['item_id);drop table public.items;--', 'nope', '']) {
      const r = await raw('POST', `/rest/v1/item_contents?on_conflict=${encodeURIComponent(onConflict)}`,
        { headers, body: copy(aItem.id), token: a.session.access_token });
      assert.equal(r.status, 400, onConflict);
    }
    const items = await a.sb.from('items').select('id').eq('id', aItem.id);
    assert.equal(items.data.length, 1);
  });

  test('a second user reads, writes and deletes none of the first user\'s copies', async () => {
    await a.sb.from('item_contents').upsert(copy(aItem.id), { onConflict: 'item_id' });
    const read = await b.sb.from('item_contents').select('*').eq('item_id', aItem.id);
    assert.deepEqual(read.data, []);
    const cases = [
      ['insert for another\'s item', () => b.sb.from('item_contents').insert(copy(aItem.id)).select()],
      ['upsert over another\'s copy', () => b.sb.from('item_contents').upsert(copy(aItem.id, 'pwned'), { onConflict: 'item_id' }).select()],
      ['insert naming another user', () => b.sb.from('item_contents').insert({ ...copy(bItem.id), user_id: a.user.id }).select()],
    ];
    for (const [what, run] of cases) {
      const { error } = await run();
      assert.notEqual(error, null, what);
    }
    const update = await b.sb.from('item_contents').update({ text: 'pwned' }).eq('item_id', aItem.id).select();
    assert.deepEqual(update.data, []);
    const del = await b.sb.from('item_contents').delete().eq('item_id', aItem.id).select();
    assert.deepEqual(del.data, []);
    const anon = await client().from('item_contents').select('*');
    assert.deepEqual(anon.data, []);
    const still = await a.sb.from('item_contents').select('text').eq('item_id', aItem.id).single();
    assert.notEqual(still.data.text, 'pwned');
  });

  test('the copy goes with its item, deleted outright or marked deleted', async () => {
    for (const how of ['delete', 'mark']) {
      const item = await newItem(a, `https://example.org/${how}`);
      assert.equal((await a.sb.from('item_contents').insert(copy(item.id))).error, null);
      if (how === 'delete') await a.sb.from('items').delete().eq('id', item.id);
      else await a.sb.from('items').update({ deleted_at: new Date().toISOString() }).eq('id', item.id);
      const left = await a.sb.from('item_contents').select('item_id').eq('item_id', item.id);
      assert.deepEqual(left.data, [], how);
      // Nor can a copy come back for a deleted item.
      if (how === 'mark') assert.notEqual((await a.sb.from('item_contents').insert(copy(item.id))).error, null);
    }
  });

  test('text and blocks keep to their size; bad values are refused', async () => {
    const item = await newItem(a, 'https://example.org/big');
    const big = 'word '.repeat(110000); // 550,000 bytes
    const cases = [
      ['text too large', { ...copy(item.id), text: big }],
      ['blocks too large', { ...copy(item.id), blocks: [{ type: 'paragraph', text: big }] }],
      ['blocks not a list', { ...copy(item.id), blocks: { type: 'paragraph' } }],
      ['unknown direction', { ...copy(item.id), direction: 'up' }],
      ['script lead image', { ...copy(item.id), lead_image: 'javascript:alert(1)' }],
    ];
    for (const [what, row] of cases) {
      const { error } = await a.sb.from('item_contents').insert(row);
      assert.notEqual(error, null, what);
      assert.equal(error.code, '23514', what);
    }
    assert.equal((await a.sb.from('item_contents').insert({ ...copy(item.id), text: 'x'.repeat(300000) })).error, null);
  });

  test('the storage meter counts a copy\'s bytes and gives them back', async () => {
    const u = await newUser('copies-meter');
    const item = await newItem(u);
    const before = await bytesUsed(u);
    const text = 'x'.repeat(100000);
    assert.equal((await u.sb.from('item_contents').insert(copy(item.id, text))).error, null);
    const withCopy = await bytesUsed(u);
    assert.ok(withCopy - before >= 200000, `grew by ${withCopy - before}`);
    await u.sb.from('item_contents').update({ text: 'short', blocks: [] }).eq('item_id', item.id);
    assert.ok(await bytesUsed(u) < before + 1000, 'shrinks with the copy');
    await u.sb.from('items').delete().eq('id', item.id);
    assert.equal(await bytesUsed(u), before);
  });

  test('the account\'s byte limit holds for copies', async () => {
    const u = await newUser('copies-limit');
    const item = await newItem(u);
    const service = client(env.SUPABASE_SERVICE_ROLE_KEY);
    const { data: usage } = await service.from('account_usage').select('bytes_used').eq('user_id', u.user.id).single();
    assert.equal((await service.from('account_usage').update({ byte_limit: Number(usage.bytes_used) + 50000 }).eq('user_id', u.user.id)).error, null);
    const refused = await u.sb.from('item_contents').insert(copy(item.id, 'y'.repeat(60000)));
    assert.equal(refused.error?.code, '23514');
    assert.equal((await u.sb.from('item_contents').insert(copy(item.id, 'small'))).error, null);
  });

  test('keyset pages by (updated_at, item_id) meet every row once', async () => {
    const u = await newUser('copies-pages');
    const ids = [];
    for (let i = 0; i < 7; i += 1) {
      const item = await newItem(u, `https://example.org/p${i}`);
      ids.push(item.id);
    }
    const rows = ids.map((id) => copy(id));
    assert.equal((await u.sb.from('item_contents').insert(rows)).error, null); // one statement: one time
    const seen = [];
    let after = null;
    for (;;) {
      let q = u.sb.from('item_contents').select('item_id,updated_at').order('updated_at').order('item_id').limit(3);
      if (after) q = q.or(`updated_at.gt.${after.updated_at},and(updated_at.eq.${after.updated_at},item_id.gt.${after.item_id})`);
      const { data, error } = await q;
      assert.equal(error, null);
      seen.push(...data.map((r) => r.item_id));
      if (data.length < 3) break;
      after = data[data.length - 1];
    }
    assert.deepEqual(seen, [...ids].sort((x, y) => x - y));
  });
});
