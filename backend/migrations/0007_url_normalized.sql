-- Each item keeps its address in the form used to find the same link twice,
-- computed here from url on every insert and every change of url (a value a
-- client sends for the column is replaced), with an index per user so that
-- "is this link already saved" and "which links are saved twice" are lookups.

-- The form the apps compute (normalizedUrl in the client): surrounding white
-- space trimmed; scheme and host lower-case; the default port (80 for http,
-- 443 for https), the fragment and one trailing slash of the path dropped;
-- the tracking parameters utm_*, fbclid, gclid, mc_cid and mc_eid removed
-- (names compared in any case), the other parameters kept in their order
-- and spelling. A text without a scheme, or with a port that is no port
-- number, is only trimmed. Unlike the client, it does not re-encode
-- characters (spaces, non-ASCII text, international host names): such
-- addresses are compared as they were written.
create or replace function public.normalized_url(p_url text) returns text
language plpgsql immutable parallel safe set search_path = '' as $$
declare
  v_text text := btrim(p_url, E' \t\n\r\f\v');
  v_match text[];
  v_scheme text;
  v_rest text;
  v_authority text;
  v_userinfo text := '';
  v_host text;
  v_port text := '';
  v_path text;
  v_query text;
  v_kept text[] := '{}';
  v_param text;
  v_name text;
  v_at integer;
begin
  if p_url is null then
    return null;
  end if;
  v_match := regexp_match(v_text, '^([A-Za-z][A-Za-z0-9+.-]*):(.*)$');
  if v_match is null then
    return v_text;
  end if;
  v_scheme := lower(v_match[1]);
  v_rest := split_part(v_match[2], '#', 1);
  v_at := strpos(v_rest, '?');
  if v_at > 0 then
    v_query := substr(v_rest, v_at + 1);
    v_rest := substr(v_rest, 1, v_at - 1);
  end if;
  if left(v_rest, 2) = '//' then
    v_authority := substr(v_rest, 3);
    v_at := strpos(v_authority, '/');
    if v_at > 0 then
      v_path := substr(v_authority, v_at);
      v_authority := substr(v_authority, 1, v_at - 1);
    else
      v_path := '';
    end if;
    -- The user part runs to the last "@".
    v_match := regexp_match(v_authority, '^(.*@)(.*)$');
    if v_match is not null then
      v_userinfo := v_match[1];
      v_authority := v_match[2];
    end if;
    v_match := regexp_match(v_authority, '^(\[[^\]]*\]|[^:]*):([0-9]*)$');
    if v_match is not null then
      v_host := v_match[1];
      if v_match[2] <> '' then
        if length(v_match[2]) > 5 then
          return v_text;
        end if;
        if v_match[2]::integer > 65535 then
          return v_text;
        end if;
        if not ((v_scheme = 'http' and v_match[2]::integer = 80)
                or (v_scheme = 'https' and v_match[2]::integer = 443)) then
          v_port := ':' || v_match[2]::integer;
        end if;
      end if;
    elsif strpos(v_authority, ':') > 0 and v_authority !~ '^\[[^\]]*\]$' then
      return v_text;
    else
      v_host := v_authority;
    end if;
  else
    v_path := v_rest;
  end if;
  if right(v_path, 1) = '/' then
    v_path := left(v_path, -1);
  end if;
  if v_query is not null then
    foreach v_param in array string_to_array(v_query, '&') loop
      v_name := lower(split_part(v_param, '=', 1));
      if v_param = '' or starts_with(v_name, 'utm_')
         or v_name in ('fbclid', 'gclid', 'mc_cid', 'mc_eid') then
        continue;
      end if;
      v_kept := v_kept || v_param;
    end loop;
  end if;
  return v_scheme || ':'
         || coalesce('//' || v_userinfo || lower(v_host) || v_port, '')
         || v_path
         || case when cardinality(v_kept) > 0 then '?' || array_to_string(v_kept, '&') else '' end;
end $$;
grant execute on function public.normalized_url(text) to anon, authenticated, service_role;

alter table public.items add column if not exists url_normalized text;

create or replace function public.items_set_url_normalized() returns trigger
language plpgsql set search_path = '' as $$
begin
  new.url_normalized := public.normalized_url(new.url);
  return new;
end $$;

drop trigger if exists items_set_url_normalized on public.items;
create trigger items_set_url_normalized before insert or update of url, url_normalized
  on public.items for each row execute function public.items_set_url_normalized();

-- The rows stored before (and, when this file runs again after the form
-- changed, rows stored under the old form). Their change time stays: the
-- devices compute the same form themselves and need not fetch them again.
begin;
alter table public.items disable trigger set_updated_at;
update public.items set url_normalized = public.normalized_url(url)
 where url_normalized is distinct from public.normalized_url(url);
alter table public.items enable trigger set_updated_at;
commit;

create index if not exists items_user_url_normalized_idx
  on public.items (user_id, url_normalized) where deleted_at is null;
