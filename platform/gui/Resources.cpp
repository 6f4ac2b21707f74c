/*
 * Gives the resources folder, the one set by _SetApplicationResourcesFolder or else "Resources"
 * beside the executable, but only when it is a directory.
 */
#include "platform/gui/Resources.h"

#include <QCoreApplication>
#include <QFile>

namespace {

FolderItemPtr& chosenFolder() {
    static FolderItemPtr folder;
    return folder;
}

}  // namespace

FolderItemPtr _GetApplicationBundleResources() {
    FolderItemPtr folder = chosenFolder();
    if (!folder) {
        // The default needs the Qt application object for the executable's path; it is worked out
        // again on every call, not stored.
        if (!QCoreApplication::instance()) return nullptr;
        const QByteArray dir = QFile::encodeName(QCoreApplication::applicationDirPath());
        folder = FolderItem::FromPath(std::filesystem::path(dir.toStdString()) / "Resources");
    }
    return folder->Directory() ? folder : nullptr;
}

void _SetApplicationResourcesFolder(FolderItemPtr folder) { chosenFolder() = std::move(folder); }
