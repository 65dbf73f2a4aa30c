#pragma once

#include "ui/form/FolderChooser.h"

// The desktop's folder chooser: a window-modal QFileDialog for one folder, shown with open().
class FileDialogFolderChooser : public FolderChooser
{
public:
    static constexpr auto acceptText = "Scegli";
    static constexpr auto message = "Scegli la cartella del progetto";

    void choose(QWidget* parent, const QString& startFolder,
                std::function<void(const QString& folder)> chosen) override;
};
