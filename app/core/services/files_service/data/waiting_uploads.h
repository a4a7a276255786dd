#pragma once

#include <QString>

namespace brinka::waiting_uploads {

// Images chosen while the backend could not be reached wait here, copied
// into the app's data folder (beside the mirror), until the change that
// uses them is sent; they are named by "file:" addresses.

// The folder.
[[nodiscard]] QString folder();
// Copies the image into the folder and returns the copy's "file:" address.
// Throws std::runtime_error when it cannot be copied.
[[nodiscard]] QString keep(const QString& localPath);
// Whether `url` names a copy kept here.
[[nodiscard]] bool isWaiting(const QString& url);
// The copy's path on disk.
[[nodiscard]] QString pathOf(const QString& url);
// Removes the copy (once stored, or no longer wanted).
void forget(const QString& url);

} // namespace brinka::waiting_uploads
