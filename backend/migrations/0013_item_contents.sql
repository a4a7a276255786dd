-- Readable copies: what each item's page said when a device fetched it, one
-- row per item. The article's plain text, its blocks (headings, paragraphs,
-- lists, quotes, code, figures, tables) as JSON, and what the page told of
-- itself. A row whose text and blocks are empty says the page had no
-- article (a video, a shop, a PDF), so no other device fetches it again.
--
-- Devices read the rows in keyset pages of their own, by (updated_at,
-- item_id), after the items: a copy never rides in the items' deltas.
create table if not exists public.item_contents (
  item_id           bigint primary key references public.items (id) on delete cascade,
  user_id           uuid not null default auth.uid() references auth.users (id) on delete cascade,
  text              text,
  blocks            jsonb not null default '[]'::jsonb,
  title             text,
  byline            text,
  published_at      timestamptz,
  language          text,
  direction         text not null default 'ltr',
  lead_image        text,
  word_count        integer not null default 0,
  extracted_at      timestamptz not null default now(),
  extractor_version integer not null default 0,
  updated_at        timestamptz not null default now(),
  constraint item_contents_direction_check check (direction in ('ltr', 'rtl')),
  constraint item_contents_word_count_check check (word_count >= 0),
  constraint item_contents_blocks_check check (jsonb_typeof(blocks) = 'array'),
  -- A copy is an article, not a book: its text and blocks each keep to a
  -- size that one request carries (the text 384 KiB, the blocks 512 KiB).
  constraint item_contents_text_size_check check (octet_length(text) <= 393216),
  constraint item_contents_blocks_size_check check (octet_length(blocks::text) <= 524288),
  constraint item_contents_lead_image_check
    check (lead_image is null or lead_image ~* '^https?://')
);

-- The sync's pages of one user.
create index if not exists item_contents_user_updated_idx
  on public.item_contents (user_id, updated_at, item_id);

-- The change time is the backend's, on every write: a client cannot place
-- a row before a cursor that has passed (and so hide it from a device).
create or replace function public.item_contents_touch() returns trigger
language plpgsql as $$
begin
  new.updated_at := now();
  return new;
end $$;
drop trigger if exists item_contents_touch on public.item_contents;
create trigger item_contents_touch before insert or update on public.item_contents
  for each row execute function public.item_contents_touch();

-- An item is deleted by marking it (deleted_at): its copy goes then, as it
-- goes with a row removed outright (the cascade).
create or replace function public.items_drop_content() returns trigger
language plpgsql security definer set search_path = '' as $$
begin
  delete from public.item_contents c where c.item_id = new.id;
  return null;
end $$;
revoke execute on function public.items_drop_content() from public, anon, authenticated;
drop trigger if exists items_drop_content on public.items;
create trigger items_drop_content after update of deleted_at on public.items
  for each row when (new.deleted_at is not null and old.deleted_at is null)
  execute function public.items_drop_content();

-- Privileges and row-level security, as for items: a user reads and writes
-- only their own copies, and a copy belongs to one of their own items that
-- is not deleted.
grant select, insert, update, delete on table public.item_contents to anon, authenticated;
grant all on table public.item_contents to service_role;
revoke truncate, trigger, references on public.item_contents from anon, authenticated;
alter table public.item_contents enable row level security;

create or replace function public.owns_item(p_id bigint) returns boolean
language sql stable security definer set search_path = '' as $$
  select exists (select 1 from public.items i
                  where i.id = p_id and i.user_id = auth.uid() and i.deleted_at is null)
$$;
revoke execute on function public.owns_item(bigint) from public, anon;
grant execute on function public.owns_item(bigint) to authenticated, service_role;

drop policy if exists item_contents_select_own on public.item_contents;
create policy item_contents_select_own on public.item_contents for select to authenticated
  using (user_id = (select auth.uid()));
drop policy if exists item_contents_insert_own on public.item_contents;
create policy item_contents_insert_own on public.item_contents for insert to authenticated
  with check (user_id = (select auth.uid()) and public.owns_item(item_id));
drop policy if exists item_contents_update_own on public.item_contents;
create policy item_contents_update_own on public.item_contents for update to authenticated
  using (user_id = (select auth.uid()))
  with check (user_id = (select auth.uid()) and public.owns_item(item_id));
drop policy if exists item_contents_delete_own on public.item_contents;
create policy item_contents_delete_own on public.item_contents for delete to authenticated
  using (user_id = (select auth.uid()));

-- The bytes a copy takes.
create or replace function public.item_content_bytes(c public.item_contents) returns bigint
language sql immutable set search_path = '' as $$
  select coalesce(octet_length(c.text), 0)::bigint + octet_length(c.blocks::text)
       + coalesce(octet_length(c.title), 0) + coalesce(octet_length(c.byline), 0)
       + coalesce(octet_length(c.lead_image), 0)
$$;

-- The storage meter (user_storage_usage.bytes_used) counts the copies
-- beside the stored images, and the account's byte limit holds for them as
-- for its items and collections (account_usage.bytes_used; a copy is no
-- row of its own there): a write that passes the limit fails.
create or replace function public.item_contents_usage() returns trigger
language plpgsql security definer set search_path = '' as $$
declare
  v_user uuid;
  v_delta bigint := 0;
  v_used bigint;
  v_limit bigint;
begin
  if tg_op in ('INSERT', 'UPDATE') then
    v_user := new.user_id;
    v_delta := public.item_content_bytes(new);
  end if;
  if tg_op in ('UPDATE', 'DELETE') then
    v_user := coalesce(v_user, old.user_id);
    v_delta := v_delta - public.item_content_bytes(old);
  end if;
  if v_delta = 0 then
    return null;
  end if;
  update public.user_storage_usage s
     set bytes_used = greatest(0, s.bytes_used + v_delta)
   where s.user_id = v_user;
  update public.account_usage u
     set bytes_used = greatest(0, u.bytes_used + v_delta), updated_at = now()
   where u.user_id = v_user
  returning u.bytes_used, u.byte_limit into v_used, v_limit;
  if v_delta > 0 and v_used > v_limit then
    raise exception 'the account''s items and copies take the most space they may (% MB)',
      v_limit / (1024 * 1024) using errcode = '23514',
      hint = 'Delete items to make room';
  end if;
  return null;
end $$;
revoke execute on function public.item_contents_usage() from public, anon, authenticated;
drop trigger if exists item_contents_usage on public.item_contents;
create trigger item_contents_usage after insert or update or delete on public.item_contents
  for each row execute function public.item_contents_usage();

-- What accounts hold, copies included (recounted whenever this file is
-- applied, like 0011's count, which knows no copies).
insert into public.account_usage as u (user_id, rows_used, bytes_used)
select r.user_id, count(*) filter (where r.is_row), coalesce(sum(r.b), 0) from (
  select i.user_id, true as is_row, pg_column_size(i.*)::bigint as b from public.items i
  union all
  select c.user_id, true, pg_column_size(c.*)::bigint from public.collections c
  union all
  select t.user_id, false, public.item_content_bytes(t) from public.item_contents t) r
group by r.user_id
on conflict (user_id) do update set rows_used = excluded.rows_used, bytes_used = excluded.bytes_used;
