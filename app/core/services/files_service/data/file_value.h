#pragma once

#include "core/services/files_service/data/file_data.h"

#include <QMetaType>
#include <QObject>
#include <QtQml/qqmlregistration.h>

namespace brinka {

// FileData as QML sees it: read-only properties over the value, which QML
// hands back unchanged to its owners (the item form, the profile section).
class FileValue {
    Q_GADGET
    Q_PROPERTY(int status READ status CONSTANT)
    Q_PROPERTY(QString path READ path CONSTANT)
    Q_PROPERTY(QString uploadedUrl READ uploadedUrl CONSTANT)
    Q_PROPERTY(double progress READ progress CONSTANT)
    Q_PROPERTY(QString errorMessage READ errorMessage CONSTANT)
    Q_PROPERTY(bool isEmpty READ isEmpty CONSTANT)
public:
    FileValue() = default;
    explicit FileValue(FileData data) : m_data(std::move(data)) {}

    [[nodiscard]] const FileData& data() const { return m_data; }
    // FileStatusValues (none 0, local 1, uploading 2, uploaded 3, error 4).
    [[nodiscard]] int status() const { return static_cast<int>(m_data.status); }
    [[nodiscard]] QString path() const { return m_data.path.value_or(QString()); }
    [[nodiscard]] QString uploadedUrl() const { return m_data.uploadedUrl.value_or(QString()); }
    [[nodiscard]] double progress() const { return m_data.progress; }
    [[nodiscard]] QString errorMessage() const { return m_data.errorMessage.value_or(QString()); }
    [[nodiscard]] bool isEmpty() const { return m_data.status == FileStatus::none; }

    // A QML value that is not a FileValue reads as the empty value.
    // Defined below the metatype declaration: using the metatype before it
    // is declared compiles only without optimisation.
    static FileData fromVariant(const QVariant& value);

    bool operator==(const FileValue&) const = default;

private:
    FileData m_data;
};

// The statuses as the views name them.
class FileStatusValues : public QObject {
    Q_OBJECT
    QML_NAMED_ELEMENT(FileStatus)
    QML_UNCREATABLE("an enumeration")
public:
    enum Value {
        None = static_cast<int>(FileStatus::none),
        Local = static_cast<int>(FileStatus::local),
        Uploading = static_cast<int>(FileStatus::uploading),
        Uploaded = static_cast<int>(FileStatus::uploaded),
        Error = static_cast<int>(FileStatus::error)
    };
    Q_ENUM(Value)
};

} // namespace brinka

Q_DECLARE_METATYPE(brinka::FileValue)

inline brinka::FileData brinka::FileValue::fromVariant(const QVariant& value) {
    return value.metaType() == QMetaType::fromType<FileValue>() ? value.value<FileValue>().data()
                                                                : FileData::empty();
}
