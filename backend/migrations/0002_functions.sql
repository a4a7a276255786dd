-- Triggers and procedures.

create or replace function public.set_updated_at() returns trigger
language plpgsql as $$
begin
  new.updated_at := now();
  return new;
end $$;

do $$
declare t text;
begin
  foreach t in array array['profiles', 'user_storage_usage', 'collections', 'items'] loop
    execute format('drop trigger if exists set_updated_at on public.%I', t);
    execute format('create trigger set_updated_at before update on public.%I
                    for each row execute function public.set_updated_at()', t);
  end loop;
end $$;

-- A new account gets its profile and its storage-usage row.
create or replace function public.handle_new_user() returns trigger
language plpgsql security definer set search_path = '' as $$
begin
  insert into public.profiles (id, email, full_name, avatar_url)
  values (new.id, new.email,
          new.raw_user_meta_data ->> 'full_name',
          new.raw_user_meta_data ->> 'avatar_url')
  on conflict (id) do nothing;
  insert into public.user_storage_usage (user_id) values (new.id)
  on conflict (user_id) do nothing;
  return new;
end $$;

drop trigger if exists on_auth_user_created on auth.users;
create trigger on_auth_user_created after insert on auth.users
  for each row execute function public.handle_new_user();

-- Keeps the profile's e-mail in step with the account's.
create or replace function public.handle_user_email_change() returns trigger
language plpgsql security definer set search_path = '' as $$
begin
  update public.profiles set email = new.email where id = new.id;
  return new;
end $$;

drop trigger if exists on_auth_user_email_changed on auth.users;
create trigger on_auth_user_email_changed after update of email on auth.users
  for each row when (old.email is distinct from new.email)
  execute function public.handle_user_email_change();

-- New collections go to the end of their siblings unless given a place.
create or replace function public.collections_default_position() returns trigger
language plpgsql as $$
begin
  if new.position is null or new.position = 0 then
    select coalesce(max(c.position), 0) + 1 into new.position
      from public.collections c
     where c.user_id = new.user_id and c.parent_id is not distinct from new.parent_id;
  end if;
  return new;
end $$;

drop trigger if exists collections_default_position on public.collections;
create trigger collections_default_position before insert on public.collections
  for each row execute function public.collections_default_position();

-- Storage usage follows the stored objects of the two buckets. The owner is
-- the object's owner, or else the user whose id names the first folder.
create or replace function public.storage_object_user(o storage.objects) returns uuid
language sql immutable set search_path = '' as $$
  select coalesce(o.owner,
                  case when split_part(o.name, '/', 1) ~* '^[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}$'
                       then split_part(o.name, '/', 1)::uuid end)
$$;

create or replace function public.track_storage_usage() returns trigger
language plpgsql security definer set search_path = '' as $$
declare
  v_user uuid;
  v_delta_bytes bigint := 0;
  v_delta_files integer := 0;
begin
  if tg_op in ('INSERT', 'UPDATE') and new.bucket_id in ('avatars', 'items') then
    v_user := public.storage_object_user(new);
    v_delta_bytes := coalesce((new.metadata ->> 'size')::bigint, 0);
    if tg_op = 'INSERT' then v_delta_files := 1; end if;
  end if;
  if tg_op in ('UPDATE', 'DELETE') and old.bucket_id in ('avatars', 'items') then
    if tg_op = 'DELETE' then
      v_user := public.storage_object_user(old);
      v_delta_files := -1;
    end if;
    v_delta_bytes := v_delta_bytes - coalesce((old.metadata ->> 'size')::bigint, 0);
  end if;
  if v_user is not null and (v_delta_bytes <> 0 or v_delta_files <> 0) then
    update public.user_storage_usage
       set bytes_used = greatest(0, bytes_used + v_delta_bytes),
           file_count = greatest(0, file_count + v_delta_files)
     where user_id = v_user;
  end if;
  return null;
end $$;

drop trigger if exists track_storage_usage on storage.objects;
create trigger track_storage_usage after insert or update or delete on storage.objects
  for each row execute function public.track_storage_usage();

-- Places a collection between two of its siblings. A neighbour that is not a
-- sibling owned by the caller is ignored.
create or replace function public.reorder_collection(p_id bigint, p_prev_id bigint default null,
                                                     p_next_id bigint default null)
returns void language plpgsql set search_path = '' as $$
declare
  v_uid uuid := auth.uid();
  v_parent bigint;
  v_prev double precision;
  v_next double precision;
  v_position double precision;
begin
  select c.parent_id into v_parent from public.collections c
   where c.id = p_id and c.user_id = v_uid;
  if not found then
    raise exception 'collection % not found', p_id using errcode = 'P0002';
  end if;
  if p_prev_id is not null then
    select c.position into v_prev from public.collections c
     where c.id = p_prev_id and c.id <> p_id and c.user_id = v_uid
       and c.parent_id is not distinct from v_parent;
  end if;
  if p_next_id is not null then
    select c.position into v_next from public.collections c
     where c.id = p_next_id and c.id <> p_id and c.user_id = v_uid
       and c.parent_id is not distinct from v_parent;
  end if;
  v_position := case
    when v_prev is not null and v_next is not null then (v_prev + v_next) / 2
    when v_prev is not null then v_prev + 1
    when v_next is not null then v_next - 1
  end;
  if v_position is not null then
    update public.collections set position = v_position where id = p_id and user_id = v_uid;
  end if;
end $$;

-- Records the caller's wish to delete the account; an open request is reused.
create or replace function public.request_account_deletion()
returns public.account_deletion_requests
language plpgsql security definer set search_path = '' as $$
declare
  v_uid uuid := auth.uid();
  v_row public.account_deletion_requests;
begin
  if v_uid is null then
    raise exception 'not signed in' using errcode = '42501';
  end if;
  insert into public.account_deletion_requests (user_id) values (v_uid)
  on conflict (user_id) where status = 'pending' do nothing
  returning * into v_row;
  if v_row.id is null then
    select * into v_row from public.account_deletion_requests
     where user_id = v_uid and status = 'pending';
  end if;
  return v_row;
end $$;
