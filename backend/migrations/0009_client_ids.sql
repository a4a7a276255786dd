-- Rows a device makes while offline: the device names each new item and
-- collection with a UUID of its own (client_id) before the backend has
-- numbered it, so the change can be shown at once, referred to by later
-- changes, and sent again after a lost answer without making the row twice.
-- The backend still numbers every row (ids stay generated always); client_id
-- only tells a repeated insert from a new one. It is unique per user, so one
-- account's ids never collide with, or reveal, another's.
alter table public.items add column if not exists client_id uuid;
alter table public.collections add column if not exists client_id uuid;

create unique index if not exists items_user_client_id_key
  on public.items (user_id, client_id);
create unique index if not exists collections_user_client_id_key
  on public.collections (user_id, client_id);
