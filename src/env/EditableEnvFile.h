#pragma once

#include <QString>

// One .env file of an app as offered for editing.
struct EditableEnvFile
{
    // As shown to the user: the configured path relative to the app's folder, or the file name
    // of a discovered file.
    QString name;
    // The app's folder joined with the name.
    QString url;
    // Whether something existed at url when the list was made.
    bool exists = false;

    bool operator==(const EditableEnvFile&) const = default;
};
