-- Clients read their rows in keyset pages: the full sync newest first by
-- (created_at, id), deltas by (updated_at, id) ascending. These indexes let
-- every page start where the previous one ended without a scan.
create index if not exists items_user_created_id_idx
  on public.items (user_id, created_at, id);
create index if not exists items_user_updated_id_idx
  on public.items (user_id, updated_at, id);
create index if not exists collections_user_id_idx
  on public.collections (user_id, id);
