#pragma once
// Drops files on a list as a person would: a drag carrying file URLs enters the
// list, moves over it and is dropped there.
#include <QAbstractItemView>
#include <QApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QMimeData>
#include <QUrl>
#include <filesystem>
#include <vector>

#include "platform/gui/Listbox.h"

namespace uitest {

// True when the list took the drop.
inline bool DropFiles(Listbox& list, const std::vector<std::filesystem::path>& files) {
    QWidget* viewport = static_cast<QAbstractItemView*>(list.Widget())->viewport();
    QMimeData mime;
    QList<QUrl> urls;
    for (const auto& f : files) urls << QUrl::fromLocalFile(QFile::decodeName(f.string().c_str()));
    mime.setUrls(urls);
    const QPoint at = viewport->rect().center();
    QDragEnterEvent enter(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(viewport, &enter);
    if (!enter.isAccepted()) return false;
    QDragMoveEvent move(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(viewport, &move);
    if (!move.isAccepted()) return false;
    QDropEvent drop(QPointF(at), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(viewport, &drop);
    return drop.isAccepted();
}

}  // namespace uitest
