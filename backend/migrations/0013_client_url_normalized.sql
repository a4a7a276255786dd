-- A new row may come with its url_normalized: the apps compute the form of
-- public.normalized_url themselves (the same steps) and send it with each
-- row they insert, which spares the function on bulk inserts. A row that
-- comes without it (another client) gets it computed here as before, and
-- every change of url, or of url_normalized alone, computes it again, so a
-- row's form never outlives its address.
create or replace function public.items_set_url_normalized() returns trigger
language plpgsql set search_path = '' as $$
begin
  if tg_op = 'INSERT' and new.url is not null and new.url_normalized is not null then
    return new;
  end if;
  new.url_normalized := public.normalized_url(new.url);
  return new;
end $$;
