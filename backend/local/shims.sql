-- Makes a plain PostgreSQL 15 database look like a hosted Supabase project to
-- the migrations: the API roles, the auth and storage schemas and the helper
-- functions that policies call. Safe to apply more than once.

create schema if not exists extensions;
create extension if not exists pgcrypto with schema extensions;

do $$
begin
  if not exists (select from pg_roles where rolname = 'anon') then
    create role anon nologin noinherit;
  end if;
  if not exists (select from pg_roles where rolname = 'authenticated') then
    create role authenticated nologin noinherit;
  end if;
  if not exists (select from pg_roles where rolname = 'service_role') then
    create role service_role nologin noinherit bypassrls;
  end if;
  if not exists (select from pg_roles where rolname = 'authenticator') then
    create role authenticator login noinherit;
  end if;
end $$;

grant anon, authenticated, service_role to authenticator;

grant usage on schema extensions to anon, authenticated, service_role, authenticator;
grant usage on schema public to anon, authenticated, service_role;
-- Rows only: TRUNCATE would bypass row-level security.
alter default privileges in schema public grant select, insert, update, delete on tables to anon, authenticated;
alter default privileges in schema public grant all on tables to service_role;
alter default privileges in schema public grant all on sequences to anon, authenticated, service_role;
alter default privileges in schema public grant all on functions to anon, authenticated, service_role;

-- auth ---------------------------------------------------------------------
create schema if not exists auth;
grant usage on schema auth to anon, authenticated, service_role, authenticator;

create table if not exists auth.users (
  id                 uuid primary key default gen_random_uuid(),
  aud                text not null default 'authenticated',
  role               text not null default 'authenticated',
  email              text unique,
  encrypted_password text,
  email_confirmed_at timestamptz,
  last_sign_in_at    timestamptz,
  raw_app_meta_data  jsonb not null default '{}'::jsonb,
  raw_user_meta_data jsonb not null default '{}'::jsonb,
  created_at         timestamptz not null default now(),
  updated_at         timestamptz not null default now()
);

create table if not exists auth.refresh_tokens (
  id         bigserial primary key,
  token      text not null unique,
  user_id    uuid not null references auth.users (id) on delete cascade,
  session_id uuid not null,
  revoked    boolean not null default false,
  parent     text,
  created_at timestamptz not null default now(),
  updated_at timestamptz not null default now()
);
create index if not exists refresh_tokens_session_idx on auth.refresh_tokens (session_id);
create index if not exists refresh_tokens_parent_idx on auth.refresh_tokens (parent);

-- One row per sign-in. Access tokens name their session; a session that
-- ended (sign-out, a password or e-mail change elsewhere, a reused refresh
-- token) refuses its access tokens at once, not only at their expiry.
create table if not exists auth.sessions (
  id         uuid primary key,
  user_id    uuid not null references auth.users (id) on delete cascade,
  created_at timestamptz not null default now(), -- the sign-in
  ended_at   timestamptz
);
create index if not exists sessions_user_idx on auth.sessions (user_id);

grant select, insert, update, delete on auth.users, auth.refresh_tokens, auth.sessions to authenticator;
grant usage on sequence auth.refresh_tokens_id_seq to authenticator;

create or replace function auth.uid() returns uuid language sql stable as $$
  select coalesce(nullif(current_setting('request.jwt.claim.sub', true), ''),
                  (nullif(current_setting('request.jwt.claims', true), '')::jsonb ->> 'sub'))::uuid $$;

create or replace function auth.role() returns text language sql stable as $$
  select coalesce(nullif(current_setting('request.jwt.claim.role', true), ''),
                  (nullif(current_setting('request.jwt.claims', true), '')::jsonb ->> 'role'))::text $$;

create or replace function auth.jwt() returns jsonb language sql stable as $$
  select coalesce(nullif(current_setting('request.jwt.claim', true), ''),
                  nullif(current_setting('request.jwt.claims', true), ''))::jsonb $$;

grant execute on function auth.uid(), auth.role(), auth.jwt() to anon, authenticated, service_role, authenticator;

-- storage ------------------------------------------------------------------
create schema if not exists storage;
grant usage on schema storage to anon, authenticated, service_role, authenticator;

create table if not exists storage.buckets (
  id                 text primary key,
  name               text not null unique,
  owner              uuid,
  public             boolean not null default false,
  file_size_limit    bigint,
  allowed_mime_types text[],
  created_at         timestamptz not null default now(),
  updated_at         timestamptz not null default now()
);

create table if not exists storage.objects (
  id               uuid primary key default gen_random_uuid(),
  bucket_id        text references storage.buckets (id),
  name             text,
  owner            uuid,
  metadata         jsonb,
  path_tokens      text[] generated always as (string_to_array(name, '/')) stored,
  created_at       timestamptz not null default now(),
  updated_at       timestamptz not null default now(),
  last_accessed_at timestamptz not null default now(),
  unique (bucket_id, name)
);

alter table storage.buckets enable row level security;
alter table storage.objects enable row level security;
revoke all on storage.buckets, storage.objects from anon, authenticated;
grant select on storage.buckets to anon, authenticated;
grant select, insert, update, delete on storage.objects to anon, authenticated;
grant all on storage.buckets, storage.objects to service_role;

create or replace function storage.foldername(name text) returns text[] language plpgsql as $$
declare _parts text[]; begin select string_to_array(name,'/') into _parts;
  return _parts[1:array_length(_parts,1)-1]; end $$;

create or replace function storage.filename(name text) returns text language plpgsql as $$
declare _parts text[]; begin select string_to_array(name,'/') into _parts;
  return _parts[array_length(_parts,1)]; end $$;

create or replace function storage.extension(name text) returns text language plpgsql as $$
declare _parts text[]; _filename text; begin select string_to_array(name,'/') into _parts;
  select _parts[array_length(_parts,1)] into _filename;
  return reverse(split_part(reverse(_filename), '.', 1)); end $$;

grant execute on function storage.foldername(text), storage.filename(text), storage.extension(text)
  to anon, authenticated, service_role, authenticator;

-- What one REST answer of the local backend may cost ------------------------
-- The backend's queries charge every embedded row and every byte of an
-- answer here as PostgreSQL makes them; past the limits (set per connection
-- by the backend) the statement stops with an error naming the limit, before
-- it takes the memory.
create schema if not exists brinka_api;
grant usage on schema brinka_api to anon, authenticated, service_role;

create or replace function brinka_api.charge(p_setting text, p_limit_setting text, p_amount bigint,
                                             p_what text)
returns boolean language plpgsql volatile set search_path = '' as $$
declare
  v_used bigint := coalesce(nullif(current_setting(p_setting, true), ''), '0')::bigint + p_amount;
  v_limit bigint := nullif(current_setting(p_limit_setting, true), '')::bigint;
begin
  if v_limit is not null and v_used > v_limit then
    raise exception 'the answer would hold more than % %', v_limit, p_what
      using errcode = 'PT400',
            hint = 'Ask for fewer rows (limit) or embed fewer resources';
  end if;
  perform set_config(p_setting, v_used::text, true);
  return true;
end $$;

create or replace function brinka_api.take_embedded_rows(p_rows bigint) returns boolean
language sql volatile set search_path = '' as $$
  select brinka_api.charge('brinka.embedded_rows', 'brinka.max_embedded_rows', p_rows,
                           'embedded rows') $$;

create or replace function brinka_api.take_answer_bytes(p_bytes bigint) returns boolean
language sql volatile set search_path = '' as $$
  select brinka_api.charge('brinka.answer_bytes', 'brinka.max_answer_bytes', p_bytes,
                           'bytes') $$;

revoke execute on all functions in schema brinka_api from public;
grant execute on all functions in schema brinka_api to anon, authenticated, service_role;

-- The catalog's generation ------------------------------------------------
-- The backend keeps what it read of the catalog (tables, their columns,
-- foreign keys) between requests, under the generation it read here; any
-- DDL moves it on in its own transaction, so the change and the new
-- generation become visible together and the next request reads again.
create table if not exists brinka_api.catalog_state (
  id boolean primary key default true check (id),
  generation bigint not null default 0
);
insert into brinka_api.catalog_state (id) values (true) on conflict (id) do nothing;
revoke all on brinka_api.catalog_state from public;
grant usage on schema brinka_api to authenticator;
grant select on brinka_api.catalog_state to authenticator;

create or replace function brinka_api.catalog_changed() returns event_trigger
language plpgsql security definer set search_path = '' as $$
begin
  update brinka_api.catalog_state set generation = generation + 1;
end $$;
revoke execute on function brinka_api.catalog_changed() from public;

drop event trigger if exists brinka_catalog_changed;
create event trigger brinka_catalog_changed on ddl_command_end
  execute function brinka_api.catalog_changed();
