-- When the row's newest edit was made, as the device that made it tells it
-- (its own clock corrected by its offset from the backend's), while
-- updated_at stays the time a change reached the backend. Two devices that
-- edited one field offline keep the later edit, whichever comes online
-- first: the merge compares an edit's time with this one.
--
-- The backend keeps it sound for every device: a time ahead of the
-- backend's own is taken as now (no device can win every later merge by a
-- clock set ahead), and it never moves back (an older edit applied over a
-- newer one, its other fields, leaves the newer edit's time). An update
-- that names no edit time (a link check, a delete) is no edit and keeps it.
alter table public.items add column if not exists edited_at timestamptz;

create or replace function public.items_set_edited_at() returns trigger
language plpgsql as $$
begin
  if tg_op = 'INSERT' then
    new.edited_at := least(coalesce(new.edited_at, now()), now());
  elsif new.edited_at is distinct from old.edited_at then
    new.edited_at := greatest(old.edited_at, least(coalesce(new.edited_at, now()), now()));
  end if;
  return new;
end $$;

drop trigger if exists items_set_edited_at on public.items;
create trigger items_set_edited_at before insert or update on public.items
  for each row execute function public.items_set_edited_at();

-- The rows stored before: their last change is their newest edit. Their
-- change time stays, so no device fetches them again for this.
begin;
alter table public.items disable trigger set_updated_at;
update public.items set edited_at = updated_at where edited_at is null;
alter table public.items enable trigger set_updated_at;
commit;

alter table public.items alter column edited_at set default now();
alter table public.items alter column edited_at set not null;
