// Benchmark driver of the file list's own cost per row (not a user feature):
// list_rows N [ROUNDS]. Shows a list and fills it with N rows as a drop does (a
// row, its tag, its picture), ROUNDS times (default 5) from empty, and prints the
// best round's time for the adding alone and for the adding followed by the
// view's catching up (layout and one paint). The pictures and tags are made
// beforehand: only the list's work is timed. Then times the list's reading of a
// drop of N file URLs (enter, move and drop, with no handler for the drop).
#include <QAbstractItemView>
#include <QApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QMimeData>
#include <QStringList>
#include <QVariant>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/core/FolderItem.h"
#include "platform/gui/FileType.h"
#include "platform/gui/Listbox.h"
#include "platform/gui/Runtime.h"

namespace {

// A drag's data as another program hands it out: the bytes of its URI list.
class UriDrag : public QMimeData {
public:
    explicit UriDrag(QByteArray uris) : uris_(std::move(uris)) {}
    QStringList formats() const override { return {QStringLiteral("text/uri-list")}; }
    bool hasFormat(const QString& type) const override { return type == QStringLiteral("text/uri-list"); }

protected:
    QVariant retrieveData(const QString& type, QMetaType) const override {
        return hasFormat(type) ? QVariant(uris_) : QVariant();
    }

private:
    QByteArray uris_;
};

// The best of rounds drags of file URLs of these names onto the list, with no
// handler for the drop: the list's own reading of the drag.
double TimeDrop(Listbox& list, const std::vector<std::string>& names, int rounds) {
    FileType type;
    type.SetName("emlx");
    type.SetExtensions(".emlx");
    type.ToString();
    list.AcceptFileDrop("emlx");
    QByteArray uris;
    for (const std::string& name : names) uris += "file:///tmp/" + QByteArray::fromStdString(name) + "\r\n";
    UriDrag mime(uris);
    QWidget* viewport = static_cast<QAbstractItemView*>(list.Widget())->viewport();
    const QPoint at = viewport->rect().center();
    double best = 1e9;
    for (int round = 0; round < rounds; ++round) {
        QElapsedTimer t;
        t.start();
        QDragEnterEvent enter(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(viewport, &enter);
        QDragMoveEvent move(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(viewport, &move);
        QDropEvent drop(QPointF(at), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(viewport, &drop);
        if (!drop.isAccepted()) return -1;
        best = std::min(best, static_cast<double>(t.nsecsElapsed()) / 1e9);
    }
    return best;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2 || argc > 3) {
        std::fprintf(stderr, "usage: list_rows N [ROUNDS]\n");
        return 2;
    }
    QApplication app(argc, argv);
    RuntimeInit();
    const int n = std::max(1, std::atoi(argv[1]));
    const int rounds = argc == 3 ? std::max(1, std::atoi(argv[2])) : 5;
    std::vector<std::string> names;
    std::vector<FolderItemPtr> items;
    for (int i = 0; i < n; ++i) {
        names.push_back(std::to_string(i) + ".emlx");
        items.push_back(FolderItem::FromNativePath("/tmp/" + names.back()));
    }
    // One picture serves every row here: the list holds pictures, it does not
    // make them.
    const PicturePtr picture = NewPicture(16, 16, 32);
    auto list = std::make_shared<Listbox>();
    auto* view = static_cast<QAbstractItemView*>(list->Widget());
    view->resize(400, 600);
    view->show();
    QApplication::processEvents();

    double bestAdd = 1e9, bestSettled = 1e9;
    for (int round = 0; round < rounds; ++round) {
        list->DeleteAllRows();
        QApplication::processEvents();
        QElapsedTimer t;
        t.start();
        for (int i = 0; i < n; ++i) {
            list->AddRow(names[static_cast<size_t>(i)]);
            list->SetCellTag(list->LastIndex(), 0, items[static_cast<size_t>(i)]);
            list->SetRowPicture(list->LastIndex(), picture);
        }
        const double added = static_cast<double>(t.nsecsElapsed()) / 1e9;
        for (int i = 0; i < 3; ++i) QApplication::processEvents(QEventLoop::AllEvents);
        view->viewport()->repaint();
        const double settled = static_cast<double>(t.nsecsElapsed()) / 1e9;
        bestAdd = std::min(bestAdd, added);
        bestSettled = std::min(bestSettled, settled);
    }
    std::printf("rows %d\nrounds %d\nbest add s %.4f\nbest add and settle s %.4f\n", list->ListCount(),
                rounds, bestAdd, bestSettled);
    const double bestDrop = TimeDrop(*list, names, rounds);
    std::printf("best drop read s %.4f\n", bestDrop);
    const int status = list->ListCount() == n ? 0 : 1;
    list.reset();
    RuntimeExit();
    return status;
}
