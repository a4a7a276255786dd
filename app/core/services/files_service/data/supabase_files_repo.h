/*
 * Declares the Supabase version of the file service, which shares ownership of its client and asks
 * it for the current user at each upload or deletion instead of storing an id.
 */
#pragma once

#include "core/services/files_service/data/files_service.h"

#include <functional>
#include <memory>

namespace brinka {

class SupabaseClient;

class SupabaseFileService : public FilesService {
public:
    explicit SupabaseFileService(std::shared_ptr<SupabaseClient> client);

    QCoro::Task<QString> uploadFile(QString localPath, QString bucket) override;
    [[nodiscard]] std::optional<QString> getFileUrl(const QString& bucket,
                                                    const QString& path) const override;
    QCoro::Task<void> deleteFile(QString bucket, QString url) override;

private:
    // Absent when nobody is signed in or the id is empty.
    [[nodiscard]] std::optional<QString> ownerId() const;

    std::shared_ptr<SupabaseClient> m_client;
};

} // namespace brinka
