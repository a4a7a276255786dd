-- Limits a signed-in user cannot talk their way around: ids come from the
-- database, the collection tree has no cycles, uploads keep to their
-- bucket's types and size and to the account's quota, and the API roles
-- hold only the table rights the API uses.

-- Ids: the database numbers every row. A client that sends an id (to take
-- a number another user's next insert would get) is refused, and no update
-- can change an id.
alter table public.items alter column id set generated always;
alter table public.collections alter column id set generated always;

-- Table rights: reading and writing rows, nothing else (no TRUNCATE, which
-- bypasses row-level security, no triggers, no references).
revoke truncate, trigger, references on public.profiles, public.user_storage_usage,
  public.collections, public.items, public.platform_configs, public.account_deletion_requests
  from anon, authenticated;
alter default privileges in schema public revoke truncate, trigger, references on tables
  from anon, authenticated;

-- The collection tree: a collection may not be placed inside itself or
-- inside one of its own descendants.
create or replace function public.collections_no_cycle() returns trigger
language plpgsql security definer set search_path = '' as $$
declare
  v_cursor bigint := new.parent_id;
  v_steps integer := 0;
begin
  while v_cursor is not null loop
    if v_cursor = new.id then
      raise exception 'a collection cannot be placed inside itself'
        using errcode = '23514';
    end if;
    v_steps := v_steps + 1;
    if v_steps > 1000 then
      raise exception 'collections are nested too deeply' using errcode = '23514';
    end if;
    select c.parent_id into v_cursor from public.collections c where c.id = v_cursor;
  end loop;
  return new;
end $$;

drop trigger if exists collections_no_cycle on public.collections;
create trigger collections_no_cycle before insert or update of parent_id on public.collections
  for each row when (new.parent_id is not null)
  execute function public.collections_no_cycle();

-- Buckets hold raster images up to 50 MB; the storage service refuses other
-- types (an HTML or SVG file would run as a page of this origin).
update storage.buckets
   set file_size_limit = 52428800,
       allowed_mime_types = array['image/png', 'image/jpeg', 'image/gif', 'image/webp',
                                  'image/avif', 'image/bmp', 'image/heic', 'image/heif']
 where id in ('avatars', 'items');

-- The storage quota (user_storage_usage.quota, in megabytes) holds on every
-- upload and overwrite, counted under a row lock so that parallel uploads
-- cannot pass it together.
create or replace function public.enforce_storage_quota() returns trigger
language plpgsql security definer set search_path = '' as $$
declare
  v_user uuid := public.storage_object_user(new);
  v_used bigint;
  v_quota bigint;
  v_size bigint := coalesce((new.metadata ->> 'size')::bigint, 0);
begin
  if v_user is null or new.bucket_id not in ('avatars', 'items') then
    return new;
  end if;
  select u.bytes_used, u.quota::bigint * 1024 * 1024 into v_used, v_quota
    from public.user_storage_usage u where u.user_id = v_user for update;
  if tg_op = 'UPDATE' and old.bucket_id in ('avatars', 'items') then
    v_used := v_used - coalesce((old.metadata ->> 'size')::bigint, 0);
  end if;
  if v_quota is not null and v_used + v_size > v_quota then
    raise exception 'storage quota exceeded' using errcode = '53400',
      hint = 'Delete stored images to free space';
  end if;
  return new;
end $$;

drop trigger if exists enforce_storage_quota on storage.objects;
create trigger enforce_storage_quota before insert or update on storage.objects
  for each row execute function public.enforce_storage_quota();
