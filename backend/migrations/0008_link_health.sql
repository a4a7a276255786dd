-- Link health: whether an item's address still answers, as the last check
-- found it. link_status is null until a check could tell (a time-out or a
-- server error tells nothing), 'ok' for an answer, 'gone' for a page or a
-- host that is no more. link_checked_at is when that check ran, so a device
-- checks each link once and the others see the outcome through the delta.
--
-- The columns belong to the row: the items policies (own rows only, for
-- every command) and the table grants cover them as they cover the others.
alter table public.items add column if not exists link_status text;
alter table public.items add column if not exists link_checked_at timestamptz;

alter table public.items drop constraint if exists items_link_status_check;
alter table public.items add constraint items_link_status_check
  check (link_status is null or link_status in ('ok', 'gone'));

-- The broken-link list of one user.
create index if not exists items_user_gone_idx
  on public.items (user_id) where link_status = 'gone';
