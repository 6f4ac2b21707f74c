// Benchmark driver of a large drop (not a user feature): drop_files OUT LIST [fill]
// Starts the real program's windows, drops the files named in LIST (one path a
// line) on the main window's file list in one drag carrying their URLs as another
// program sends them (the bytes of a text/uri-list, nothing else kept), waits
// until the rows are in and painted, then presses "Save mbox...", answers the
// save sheet with OUT and waits until the conversion has ended. Prints the fill
// time, the Save time (from the accepted sheet to the end of the run) and the
// peak RSS after each step. With "fill" it stops after the drop (for profiling
// the fill alone). Exit status 0 when every file became a row and the Save ran,
// 1 otherwise.
#include <QAbstractItemView>
#include <QApplication>
#include <QDialogButtonBox>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QScrollBar>
#include <QStringList>
#include <QTimer>
#include <QVariant>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>
#include <thread>

#include "app/Startup.h"
#include "platform/core/Thread.h"
#include "platform/gui/Controls.h"
#include "platform/gui/Listbox.h"
#include "platform/gui/Runtime.h"
#include "ui/Window1.h"

namespace {

long PeakRssKB() {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmHWM:", 0) == 0) return std::stol(line.substr(6));
    return -1;
}

double Seconds(const QElapsedTimer& t) { return static_cast<double>(t.nsecsElapsed()) / 1e9; }

void Settle() {
    for (int i = 0; i < 3; ++i) QCoreApplication::processEvents(QEventLoop::AllEvents);
}

// The drag as a file manager delivers it: enter, move, drop on the viewport.
bool Drop(QWidget* viewport, QMimeData& mime) {
    const QPoint at = viewport->rect().center();
    QDragEnterEvent enter(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(viewport, &enter);
    if (!enter.isAccepted()) return false;
    QDragMoveEvent move(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(viewport, &move);
    QDropEvent drop(QPointF(at), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(viewport, &drop);
    return drop.isAccepted();
}

// The drag's data as it comes from another program: the text/uri-list bytes,
// handed out when asked. (A QMimeData given them with setData would keep a QUrl
// per line, which belongs to the sender, not to the list.)
class ForeignDrag : public QMimeData {
public:
    explicit ForeignDrag(QByteArray uriList) : uriList_(std::move(uriList)) {}
    QStringList formats() const override { return {QStringLiteral("text/uri-list")}; }
    bool hasFormat(const QString& type) const override { return type == QStringLiteral("text/uri-list"); }

protected:
    QVariant retrieveData(const QString& type, QMetaType) const override {
        return hasFormat(type) ? QVariant(uriList_) : QVariant();
    }

private:
    QByteArray uriList_;
};

// The text/uri-list of the paths in listFile, as a file manager writes it; count
// is the number of URLs. No URL object is kept: the sender's list is not ours.
QByteArray UriList(const std::string& listFile, long long& count) {
    QByteArray bytes;
    count = 0;
    std::ifstream in(listFile);
    for (std::string line; std::getline(in, line);) {
        if (line.empty()) continue;
        bytes += "file://";
        bytes += QByteArray::fromStdString(line).toPercentEncoding("/");
        bytes += "\r\n";
        ++count;
    }
    return bytes;
}

// Answers the save sheet with path once it is shown; returns when it was answered.
void AnswerSaveSheet(const QString& path, QElapsedTimer& accepted, bool& answered) {
    auto* timer = new QTimer;
    timer->setInterval(2);
    QObject::connect(timer, &QTimer::timeout, [timer, path, &accepted, &answered] {
        auto* d = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (!d || !d->isVisible()) return;
        auto* name = d->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        auto* box = d->findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"));
        QPushButton* save = box ? box->button(QDialogButtonBox::Save) : nullptr;
        if (!save && box) save = box->button(QDialogButtonBox::Open);
        if (!name || !save) return;
        timer->stop();
        timer->deleteLater();
        name->setText(path);
        answered = true;
        accepted.start();
        save->click();
    });
    timer->start();
}

int Run(const std::string& out, const std::string& listFile, bool fillOnly) {
    long long files = 0;
    ForeignDrag mime(UriList(listFile, files));
    auto window = Window1();
    Listbox& list = window->ControlAs<Listbox>("lstFiles");
    auto* view = static_cast<QAbstractItemView*>(list.Widget());
    Settle();
    const long rssBefore = PeakRssKB();

    QElapsedTimer fill;
    fill.start();
    const bool taken = Drop(view->viewport(), mime);
    const double dropReturned = Seconds(fill);
    Settle();
    view->viewport()->repaint();
    const double filled = Seconds(fill);
    const long rssFilled = PeakRssKB();
    // Scrolled to the end and back: the rows paint wherever they are.
    view->verticalScrollBar()->setValue(view->verticalScrollBar()->maximum());
    view->viewport()->repaint();
    view->verticalScrollBar()->setValue(0);
    view->viewport()->repaint();
    if (fillOnly) {
        std::printf("files %lld\nrows %d\nfill s %.3f\npeak RSS after fill KB %ld\n", files, list.ListCount(),
                    filled, rssFilled);
        return list.ListCount() == files ? 0 : 1;
    }

    QElapsedTimer accepted;
    bool answered = false;
    AnswerSaveSheet(QFile::decodeName(out.c_str()), accepted, answered);
    window->ControlAs<PushButton>("btnSave").Push();
    const double handlerReturned = answered ? Seconds(accepted) : 0;
    // The main thread idles in its event loop while the conversion runs.
    QEventLoop idle;
    std::thread waiter([&idle] {
        Thread::JoinAll();
        QMetaObject::invokeMethod(
            &idle, [&idle] { idle.quit(); }, Qt::QueuedConnection);
    });
    idle.exec();
    waiter.join();
    const double saved = answered ? Seconds(accepted) : 0;
    Settle();
    const long rssSaved = PeakRssKB();

    std::printf(
        "files %lld\nrows %d\ndrop returned s %.3f\nfill s %.3f\nsave handler s %.3f\nsave s %.3f\n"
        "peak RSS before drop KB %ld\npeak RSS after fill KB %ld\npeak RSS after save KB %ld\n",
        files, list.ListCount(), dropReturned, filled, handlerReturned, saved, rssBefore, rssFilled,
        rssSaved);
    return taken && answered && list.ListCount() == files ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    const bool fillOnly = argc == 4 && std::string(argv[3]) == "fill";
    if (argc != 3 && !fillOnly) {
        std::fprintf(stderr, "usage: drop_files OUT LIST [fill]\n");
        return 3;
    }
    RuntimeInit();
    _RunFrameworkInitialization(&_Startup);
    int status = 1;
    // From inside the event loop, as the program's own handlers run.
    QTimer::singleShot(0, [&] {
        status = Run(argv[1], argv[2], fillOnly);
        Quit(status);
    });
    _RuntimeRun();
    finalize();
    RuntimeExit();
    return status;
}
