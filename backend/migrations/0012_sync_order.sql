-- The full sync reads newest first as "created_at desc nulls last, id desc
-- nulls last", which a backward walk of items_user_created_id_idx does not
-- give (descending there puts nulls first), so every page sorted the whole
-- account. This index holds the rows in exactly that order.
create index if not exists items_user_created_desc_id_idx
  on public.items (user_id, created_at desc nulls last, id desc nulls last);
