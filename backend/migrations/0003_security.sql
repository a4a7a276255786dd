-- Privileges and row-level security: a user reads and writes only their own rows.

grant usage on schema public to anon, authenticated, service_role;
grant select, insert, update, delete on table public.profiles, public.user_storage_usage,
  public.collections, public.items, public.platform_configs, public.account_deletion_requests
  to anon, authenticated;
grant all on table public.profiles, public.user_storage_usage, public.collections, public.items,
  public.platform_configs, public.account_deletion_requests to service_role;
grant usage, select on all sequences in schema public to anon, authenticated, service_role;

revoke execute on function public.request_account_deletion() from public, anon;
grant execute on function public.request_account_deletion() to authenticated, service_role;
grant execute on function public.reorder_collection(bigint, bigint, bigint) to authenticated, service_role;
revoke execute on function public.reorder_collection(bigint, bigint, bigint) from public, anon;

-- Whether a collection belongs to the caller. Runs as its owner so that the
-- collections policies can use it without recursing into themselves.
create or replace function public.owns_collection(p_id bigint) returns boolean
language sql stable security definer set search_path = '' as $$
  select exists (select 1 from public.collections c where c.id = p_id and c.user_id = auth.uid())
$$;
revoke execute on function public.owns_collection(bigint) from public, anon;
grant execute on function public.owns_collection(bigint) to authenticated, service_role;

alter table public.profiles enable row level security;
alter table public.user_storage_usage enable row level security;
alter table public.collections enable row level security;
alter table public.items enable row level security;
alter table public.platform_configs enable row level security;
alter table public.account_deletion_requests enable row level security;

-- profiles
drop policy if exists profiles_select_own on public.profiles;
create policy profiles_select_own on public.profiles for select to authenticated
  using (id = (select auth.uid()));
drop policy if exists profiles_insert_own on public.profiles;
create policy profiles_insert_own on public.profiles for insert to authenticated
  with check (id = (select auth.uid()));
drop policy if exists profiles_update_own on public.profiles;
create policy profiles_update_own on public.profiles for update to authenticated
  using (id = (select auth.uid())) with check (id = (select auth.uid()));

-- storage usage: read only; the storage triggers keep it current
drop policy if exists user_storage_usage_select_own on public.user_storage_usage;
create policy user_storage_usage_select_own on public.user_storage_usage for select to authenticated
  using (user_id = (select auth.uid()));

-- collections
drop policy if exists collections_select_own on public.collections;
create policy collections_select_own on public.collections for select to authenticated
  using (user_id = (select auth.uid()));
drop policy if exists collections_insert_own on public.collections;
create policy collections_insert_own on public.collections for insert to authenticated
  with check (user_id = (select auth.uid())
              and (collections.parent_id is null or public.owns_collection(collections.parent_id)));
drop policy if exists collections_update_own on public.collections;
create policy collections_update_own on public.collections for update to authenticated
  using (user_id = (select auth.uid()))
  with check (user_id = (select auth.uid())
              and (collections.parent_id is null or public.owns_collection(collections.parent_id)));
drop policy if exists collections_delete_own on public.collections;
create policy collections_delete_own on public.collections for delete to authenticated
  using (user_id = (select auth.uid()));

-- items: the collection an item is filed in must be the caller's too
drop policy if exists items_select_own on public.items;
create policy items_select_own on public.items for select to authenticated
  using (user_id = (select auth.uid()));
drop policy if exists items_insert_own on public.items;
create policy items_insert_own on public.items for insert to authenticated
  with check (user_id = (select auth.uid())
              and (items.parent_id is null or public.owns_collection(items.parent_id)));
drop policy if exists items_update_own on public.items;
create policy items_update_own on public.items for update to authenticated
  using (user_id = (select auth.uid()))
  with check (user_id = (select auth.uid())
              and (items.parent_id is null or public.owns_collection(items.parent_id)));
drop policy if exists items_delete_own on public.items;
create policy items_delete_own on public.items for delete to authenticated
  using (user_id = (select auth.uid()));

-- platform configuration: everyone reads, only the service role (which
-- bypasses row-level security) writes
revoke insert, update, delete, truncate on public.platform_configs from anon, authenticated;
drop policy if exists platform_configs_read on public.platform_configs;
create policy platform_configs_read on public.platform_configs for select to anon, authenticated
  using (true);

-- account deletion requests: created through request_account_deletion()
revoke insert, update, delete, truncate on public.account_deletion_requests from anon, authenticated;
drop policy if exists account_deletion_requests_select_own on public.account_deletion_requests;
create policy account_deletion_requests_select_own on public.account_deletion_requests
  for select to authenticated using (user_id = (select auth.uid()));
