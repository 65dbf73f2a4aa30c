#pragma once

#include <QString>

#include <functional>

class QWidget;

// Asks the user for a project folder, window-modal on a window, without blocking the event loop.
// The form reaches the desktop's chooser through it, and tests answer it themselves.
class FolderChooser
{
public:
    virtual ~FolderChooser() = default;

    // Opens the chooser on `parent`, starting in `startFolder` when it is not empty, and calls
    // `chosen` with the folder's path once the user confirms; never when the user cancels.
    virtual void choose(QWidget* parent, const QString& startFolder,
                        std::function<void(const QString& folder)> chosen) = 0;

protected:
    FolderChooser() = default;
    FolderChooser(const FolderChooser&) = default;
    FolderChooser& operator=(const FolderChooser&) = default;
};
