-- What one account, and one request, may take from the database.
--
-- Requests: the API acts as the caller's role with that role's settings, so
-- a statement of the anon role stops after 3 s and one of a signed-in user
-- after 8 s, and each sort or hash keeps to a few megabytes.
alter role anon set statement_timeout = '3s';
alter role authenticated set statement_timeout = '8s';
alter role anon set work_mem = '4MB';
alter role authenticated set work_mem = '8MB';

-- A share token is unique within its account only: a unique index across
-- accounts would tell a user, by a refused insert, that another account
-- holds the token they tried.
alter table public.collections drop constraint if exists collections_share_token_key;
create unique index if not exists collections_user_share_token_key
  on public.collections (user_id, share_token);

-- Rows: an account keeps at most row_limit items and collections together,
-- taking at most byte_limit bytes, counted statement by statement as rows
-- come and go (a bulk insert is checked once, and fails as a whole). The
-- limits are per account, like the storage quota.
create table if not exists public.account_usage (
  user_id    uuid primary key references auth.users (id) on delete cascade,
  rows_used  bigint not null default 0,
  bytes_used bigint not null default 0,
  row_limit  bigint not null default 100000,
  byte_limit bigint not null default 268435456, -- 256 MB
  updated_at timestamptz not null default now()
);
alter table public.account_usage enable row level security;
revoke all on public.account_usage from anon, authenticated;
grant select on public.account_usage to authenticated;
grant all on public.account_usage to service_role;
drop policy if exists account_usage_select_own on public.account_usage;
create policy account_usage_select_own on public.account_usage for select to authenticated
  using (user_id = (select auth.uid()));

create or replace function public.account_usage_count() returns trigger
language plpgsql security definer set search_path = '' as $$
declare
  v_over public.account_usage;
begin
  if tg_op = 'INSERT' then
    insert into public.account_usage as u (user_id, rows_used, bytes_used)
    select n.user_id, count(*), coalesce(sum(pg_column_size(n.*)), 0)
      from new_rows n group by n.user_id
    on conflict (user_id) do update
      set rows_used = u.rows_used + excluded.rows_used,
          bytes_used = u.bytes_used + excluded.bytes_used, updated_at = now();
    select u.* into v_over from public.account_usage u
     where u.user_id in (select n.user_id from new_rows n)
       and (u.rows_used > u.row_limit or u.bytes_used > u.byte_limit)
     limit 1;
  elsif tg_op = 'UPDATE' then
    with delta as (
      select d.user_id, sum(d.n) as n, sum(d.b) as b from (
        select n.user_id, count(*) as n, coalesce(sum(pg_column_size(n.*)), 0) as b
          from new_rows n group by n.user_id
        union all
        select o.user_id, -count(*), -coalesce(sum(pg_column_size(o.*)), 0)
          from old_rows o group by o.user_id) d
      group by d.user_id),
    changed as (
      update public.account_usage u
         set rows_used = u.rows_used + delta.n, bytes_used = u.bytes_used + delta.b,
             updated_at = now()
        from delta where u.user_id = delta.user_id
      returning u.*, delta.n > 0 or delta.b > 0 as grew)
    select c.user_id, c.rows_used, c.bytes_used, c.row_limit, c.byte_limit, c.updated_at
      into v_over from changed c
     where c.grew and (c.rows_used > c.row_limit or c.bytes_used > c.byte_limit)
     limit 1;
  else
    update public.account_usage u
       set rows_used = u.rows_used - d.n, bytes_used = u.bytes_used - d.b, updated_at = now()
      from (select o.user_id, count(*) as n, coalesce(sum(pg_column_size(o.*)), 0) as b
              from old_rows o group by o.user_id) d
     where u.user_id = d.user_id;
  end if;
  if v_over.user_id is not null then
    if v_over.rows_used > v_over.row_limit then
      raise exception 'the account holds the most items and collections it may keep (%)',
        v_over.row_limit using errcode = '23514',
        hint = 'Delete items or collections to make room';
    end if;
    raise exception 'the account''s items and collections take the most space they may (% MB)',
      v_over.byte_limit / (1024 * 1024) using errcode = '23514',
      hint = 'Delete items or collections, or shorten their texts, to make room';
  end if;
  return null;
end $$;
revoke execute on function public.account_usage_count() from public, anon, authenticated;

do $$
declare
  t text;
  op text;
begin
  foreach t in array array['items', 'collections'] loop
    foreach op in array array['insert', 'update', 'delete'] loop
      execute format('drop trigger if exists %I on public.%I', t || '_account_usage_' || op, t);
      execute format('create trigger %I after %s on public.%I referencing %s for each statement '
                     'execute function public.account_usage_count()',
                     t || '_account_usage_' || op, op, t,
                     case op when 'insert' then 'new table as new_rows'
                             when 'delete' then 'old table as old_rows'
                             else 'old table as old_rows new table as new_rows' end);
    end loop;
  end loop;
end $$;

-- Every account has its row from the start, so its limits can be set
-- before it writes anything.
create or replace function public.account_usage_new_user() returns trigger
language plpgsql security definer set search_path = '' as $$
begin
  insert into public.account_usage (user_id) values (new.id) on conflict (user_id) do nothing;
  return new;
end $$;
revoke execute on function public.account_usage_new_user() from public, anon, authenticated;
drop trigger if exists account_usage_new_user on auth.users;
create trigger account_usage_new_user after insert on auth.users
  for each row execute function public.account_usage_new_user();
insert into public.account_usage (user_id) select u.id from auth.users u
on conflict (user_id) do nothing;

-- What accounts already hold (recounted whenever this file is applied).
insert into public.account_usage as u (user_id, rows_used, bytes_used)
select r.user_id, count(*), coalesce(sum(r.b), 0) from (
  select i.user_id, pg_column_size(i.*) as b from public.items i
  union all
  select c.user_id, pg_column_size(c.*) from public.collections c) r
group by r.user_id
on conflict (user_id) do update set rows_used = excluded.rows_used, bytes_used = excluded.bytes_used;
