-- Buckets for avatars and item thumbnails: anyone reads them through the
-- public address; a user writes and deletes only under the folder named by
-- their own id.

insert into storage.buckets (id, name, public)
values ('avatars', 'avatars', true), ('items', 'items', true)
on conflict (id) do update set public = excluded.public;

drop policy if exists brinka_objects_select_own on storage.objects;
create policy brinka_objects_select_own on storage.objects for select to authenticated
  using (bucket_id in ('avatars', 'items')
         and (storage.foldername(name))[1] = (select auth.uid())::text);

drop policy if exists brinka_objects_insert_own on storage.objects;
create policy brinka_objects_insert_own on storage.objects for insert to authenticated
  with check (bucket_id in ('avatars', 'items')
              and (storage.foldername(name))[1] = (select auth.uid())::text);

drop policy if exists brinka_objects_update_own on storage.objects;
create policy brinka_objects_update_own on storage.objects for update to authenticated
  using (bucket_id in ('avatars', 'items')
         and (storage.foldername(name))[1] = (select auth.uid())::text)
  with check (bucket_id in ('avatars', 'items')
              and (storage.foldername(name))[1] = (select auth.uid())::text);

drop policy if exists brinka_objects_delete_own on storage.objects;
create policy brinka_objects_delete_own on storage.objects for delete to authenticated
  using (bucket_id in ('avatars', 'items')
         and (storage.foldername(name))[1] = (select auth.uid())::text);
