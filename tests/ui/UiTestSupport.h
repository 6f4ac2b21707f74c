#pragma once
// What the tests of the program's windows share: messages and the records they
// become, the open progress sheets, a click on a control, files dropped on a list
// as a person drops them, and the answers to the real dialogs a handler opens.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QDialogButtonBox>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QMimeData>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QUrl>
#include <algorithm>
#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/gui/Controls.h"
#include "platform/gui/Listbox.h"
#include "platform/gui/QtAccess.h"
#include "platform/gui/Window.h"
#include "ui/winProgress.h"

namespace uitest {

// A message whose record is known: its Date is UTC and nothing in it needs quoting.
inline std::string Message(const std::string& subject, size_t bodyBytes = 12) {
    std::string body;
    while (body.size() < bodyBytes) body += "line of " + subject + "\n";
    return "From: <s@example.org>\nDate: Mon, 1 Jan 2007 12:00:00 +0000\nSubject: " + subject + "\n\n" + body;
}
inline std::string RecordOf(const std::string& message) {
    return "From s@example.org Mon Jan  1 12:00:00 2007\n" + message + "\n";
}

// How many records the mbox holds when it is exactly the first of the expected
// ones, each whole, in order; -1 when it is anything else.
inline int WholeRecords(const std::string& mbox, const std::vector<std::string>& records) {
    size_t at = 0;
    size_t n = 0;
    while (at < mbox.size()) {
        if (n == records.size() || mbox.compare(at, records[n].size(), records[n]) != 0) return -1;
        at += records[n++].size();
    }
    return static_cast<int>(n);
}

inline std::vector<std::shared_ptr<winProgress>> OpenSheets() {
    std::vector<std::shared_ptr<winProgress>> out;
    for (const auto& w : _OpenWindows())
        if (auto s = std::dynamic_pointer_cast<winProgress>(w)) out.push_back(s);
    return out;
}

inline void Click(RectControl& c) {
    auto* button = qobject_cast<QAbstractButton*>(c.Widget());
    ASSERT_NE(button, nullptr);
    button->click();
}

// Drops files on a list as a person would: a drag carrying file URLs enters the
// list, moves over it and is dropped there. True when the list took the drop.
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

inline std::string Text(const QString& s) { return s.toStdString(); }

// What a test saw of an alert.
struct AlertSeen {
    std::string message;
    std::string explanation;
    std::vector<std::string> buttons;  // the captions shown, in the alert's order
    std::string defaultButton;
    bool messageBold = false;
    bool modalForParentOnly = false;
    const QWidget* parent = nullptr;
};

// What a test saw of the save sheet.
struct SaveSheetSeen {
    std::string title;
    std::string prompt;
    std::string acceptCaption;
    std::string suggestedName;
    bool modalForParentOnly = false;
    const QWidget* parent = nullptr;
    std::string directoryAfterAccept;  // where the dialog stands after the first press
    // Where the dialog stood after each step that left it open, and the accept
    // button's caption whenever a step pressed it.
    std::vector<std::string> directories;
    std::vector<std::string> captionsPressed;
};

// One thing a person does in the save sheet. The typed kinds put text into the
// name field; the others pick the item of that name in the file list.
struct SheetStep {
    enum Kind {
        TypeAndSave,           // then the accept button
        TypeAndReturn,         // then Return in the name field
        DoubleClick,           // in the list
        DoubleClickInDetails,  // in the detail view
        ClickAndSave,          // one click in the list, then the accept button
        ReturnInList,          // made current in the list, then Return there
    } kind;
    std::string text;
};

// Answers the real dialogs a handler opens, as a person would: each step waits
// for the next modal dialog, looks at it, and answers it (types a name and
// presses a button). A dialog nobody expected is recorded and dismissed, so a
// fault shows as a failed expectation, never as a test that hangs.
class Answers {
public:
    Answers() {
        timer_.setInterval(5);
        QObject::connect(&timer_, &QTimer::timeout, [this] { poll(); });
        timer_.start();
    }
    ~Answers() { timer_.stop(); }
    Answers(const Answers&) = delete;
    Answers& operator=(const Answers&) = delete;

    // The save sheet: type text into its name field and press its accept button.
    // When the press does not close the sheet (the text names a folder, which the
    // sheet opens), the sheet is then cancelled.
    Answers& SaveAs(const std::string& text) { return Sheet({{SheetStep::TypeAndSave, text}}); }

    // The save sheet, answered step by step until it closes; when it is still
    // open after the last step, it is cancelled.
    Answers& Sheet(std::vector<SheetStep> sheetSteps) {
        steps_.push_back([this, sheetSteps](QWidget* w) {
            auto* d = qobject_cast<QFileDialog*>(w);
            if (!d) return false;
            SaveSheetSeen seen = describe(*d);
            for (const SheetStep& step : sheetSteps) {
                if (!d->isVisible()) break;
                if (!take(*d, step, seen)) return false;
                if (d->isVisible()) seen.directories.push_back(Text(d->directory().absolutePath()));
            }
            if (!seen.directories.empty()) seen.directoryAfterAccept = seen.directories.front();
            if (d->isVisible()) d->reject();
            saveSheets.push_back(seen);
            return true;
        });
        return *this;
    }

    // The save sheet, answered with Cancel after typing text (when not empty).
    Answers& CancelSaveAs(const std::string& text = "") {
        steps_.push_back([this, text](QWidget* w) {
            auto* d = qobject_cast<QFileDialog*>(w);
            if (!d) return false;
            saveSheets.push_back(describe(*d));
            auto* name = d->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
            if (!text.empty() && name) name->setText(QString::fromStdString(text));
            auto* box = d->findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"));
            QPushButton* cancel = box ? box->button(QDialogButtonBox::Cancel) : nullptr;
            if (!cancel) return false;
            cancel->click();
            return true;
        });
        return *this;
    }

    // An alert: press the button of that caption, or the default button.
    Answers& Alert(const std::string& press = "") {
        steps_.push_back([this, press](QWidget* w) {
            auto* box = qobject_cast<QMessageBox*>(w);
            if (!box) return false;
            AlertSeen seen;
            seen.message = Text(box->text());
            seen.explanation = Text(box->informativeText());
            if (auto* label = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_label")))
                seen.messageBold = label->font().bold();
            seen.modalForParentOnly = box->windowModality() == Qt::WindowModal;
            seen.parent = box->parentWidget();
            QAbstractButton* target = nullptr;
            for (QAbstractButton* b : orderedButtons(*box)) {
                seen.buttons.push_back(Text(b->text()));
                if (!press.empty() && Text(b->text()) == press) target = b;
            }
            if (box->defaultButton()) seen.defaultButton = Text(box->defaultButton()->text());
            if (press.empty()) target = box->defaultButton();
            alerts.push_back(seen);
            if (!target) return false;
            target->click();
            return true;
        });
        return *this;
    }

    // Waits, running the event loop, until every step has been taken.
    bool WaitAllAnswered(int ms = 10000) {
        return QTest::qWaitFor([this] { return steps_.empty(); }, ms);
    }
    bool AllAnswered() const { return steps_.empty(); }

    std::vector<AlertSeen> alerts;
    std::vector<SaveSheetSeen> saveSheets;
    // Dialogs that came when no step expected them, or not the kind expected.
    std::vector<std::string> unexpected;

private:
    static QPushButton* acceptButton(QFileDialog& d) {
        auto* box = d.findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"));
        if (!box) return nullptr;
        if (QPushButton* b = box->button(QDialogButtonBox::Save)) return b;
        return box->button(QDialogButtonBox::Open);
    }

    static bool press(QFileDialog& d, SaveSheetSeen& seen) {
        QPushButton* accept = acceptButton(d);
        if (!accept) return false;
        seen.captionsPressed.push_back(Text(accept->text()));
        accept->click();
        return true;
    }

    // The item of that name in the folder the view shows, once the view has it.
    static QModelIndex itemNamed(QAbstractItemView& view, const std::string& name) {
        QModelIndex found;
        // An invalid index after the wait tells the caller it never came.
        (void)QTest::qWaitFor(
            [&] {
                const QAbstractItemModel* model = view.model();
                for (int row = 0; model && row < model->rowCount(view.rootIndex()); ++row) {
                    const QModelIndex index = model->index(row, 0, view.rootIndex());
                    if (Text(index.data().toString()) == name) found = index;
                }
                return found.isValid();
            },
            5000);
        return found;
    }

    // What the window system delivers for a double-click: the second press comes
    // with a double-click event.
    static void doubleClick(QWidget& target, QPoint at) {
        const QPointF local(at), global(target.mapToGlobal(at));
        using E = QEvent;
        for (E::Type type : {E::MouseButtonPress, E::MouseButtonRelease, E::MouseButtonPress,
                             E::MouseButtonDblClick, E::MouseButtonRelease}) {
            const bool down = type != QEvent::MouseButtonRelease;
            QMouseEvent e(type, local, global, Qt::LeftButton, down ? Qt::LeftButton : Qt::NoButton,
                          Qt::NoModifier);
            QApplication::sendEvent(&target, &e);
        }
    }

    static bool take(QFileDialog& d, const SheetStep& step, SaveSheetSeen& seen) {
        auto* name = d.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        if (!name) return false;
        if (step.kind == SheetStep::TypeAndSave || step.kind == SheetStep::TypeAndReturn) {
            // Into the field, as a click there puts it; the dialog follows typing
            // only there.
            d.activateWindow();
            (void)QTest::qWaitForWindowActive(&d);
            name->setFocus(Qt::MouseFocusReason);
            name->setText(QString::fromStdString(step.text));
            // The completion list that may open under the field is not used.
            if (QWidget* popup = QApplication::activePopupWidget()) popup->hide();
            if (step.kind == SheetStep::TypeAndSave) return press(d, seen);
            QTest::keyClick(name, Qt::Key_Return);
            return true;
        }
        // The dialog keeps its view mode from one showing to the next.
        const bool details = step.kind == SheetStep::DoubleClickInDetails;
        auto* mode = d.findChild<QToolButton*>(details ? QStringLiteral("detailModeButton")
                                                       : QStringLiteral("listModeButton"));
        if (!mode) return false;
        mode->click();
        const QString viewName = details ? QStringLiteral("treeView") : QStringLiteral("listView");
        auto* view = d.findChild<QAbstractItemView*>(viewName);
        if (!view || !view->isVisible()) return false;
        const QModelIndex item = itemNamed(*view, step.text);
        if (!item.isValid()) return false;
        view->scrollTo(item);
        const QPoint at = view->visualRect(item).center();
        switch (step.kind) {
            case SheetStep::ClickAndSave:
                QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, at);
                return press(d, seen);
            case SheetStep::ReturnInList:
                view->setFocus();
                view->setCurrentIndex(item);
                QTest::keyClick(view, Qt::Key_Return);
                return true;
            default: doubleClick(*view->viewport(), at); return true;
        }
    }

    static SaveSheetSeen describe(QFileDialog& d) {
        SaveSheetSeen seen;
        seen.title = Text(d.windowTitle());
        if (auto* prompt = d.findChild<QLabel*>(QStringLiteral("SaveAsPrompt")))
            seen.prompt = Text(prompt->text());
        if (QPushButton* b = acceptButton(d)) seen.acceptCaption = Text(b->text());
        if (auto* name = d.findChild<QLineEdit*>(QStringLiteral("fileNameEdit")))
            seen.suggestedName = Text(name->text());
        seen.modalForParentOnly = d.windowModality() == Qt::WindowModal;
        seen.parent = d.parentWidget();
        return seen;
    }

    // The buttons from left to right as the alert shows them.
    static std::vector<QAbstractButton*> orderedButtons(QMessageBox& box) {
        std::vector<QAbstractButton*> out;
        if (auto* bb = box.findChild<QDialogButtonBox*>()) {
            const auto children = bb->findChildren<QAbstractButton*>();
            for (QAbstractButton* b : children) out.push_back(b);
            std::sort(out.begin(), out.end(),
                      [](QAbstractButton* a, QAbstractButton* b) { return a->x() < b->x(); });
        } else {
            for (QAbstractButton* b : box.buttons()) out.push_back(b);
        }
        return out;
    }

    void poll() {
        QWidget* w = QApplication::activeModalWidget();
        if (!w || w == last_ || busy_) return;
        // Let a dialog lay itself out before it is read.
        if (!w->isVisible()) return;
        // The program's own sheets (the progress sheet of a run) are modal too, but
        // they are no dialog to answer.
        if (auto own = gui_detail::WindowFromWidget(w); own && own->FrameWidget() == w) return;
        busy_ = true;
        last_ = w;
        bool handled = false;
        if (!steps_.empty()) {
            auto step = std::move(steps_.front());
            steps_.pop_front();
            handled = step(w);
        }
        if (!handled) {
            unexpected.push_back(w->metaObject()->className() + std::string(" ") + Text(w->objectName()));
            if (auto* box = qobject_cast<QMessageBox*>(w)) {
                unexpected.back() += ": " + Text(box->text());
                box->done(QMessageBox::Cancel);
            } else if (auto* d = qobject_cast<QDialog*>(w)) {
                d->reject();
            } else {
                w->close();
            }
        }
        busy_ = false;
    }

    QTimer timer_;
    std::deque<std::function<bool(QWidget*)>> steps_;
    QPointer<QWidget> last_;
    bool busy_ = false;
};

}  // namespace uitest
