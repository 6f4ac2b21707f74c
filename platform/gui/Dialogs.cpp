#include "platform/gui/Dialogs.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QDialogButtonBox>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QGridLayout>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPushButton>
#include <QSpacerItem>
#include <QStyle>
#include <algorithm>
#include <vector>

#include "platform/gui/QtAccess.h"
#include "platform/gui/QtSupport.h"
#include "platform/gui/Window.h"

namespace {

using gui_detail::ToQString;

constexpr int kAlertMinWidth = 360;

// The widget a sheet hangs from: the parent's frame while the parent is open.
QWidget* SheetParent(const std::shared_ptr<Window>& parent) {
    if (!parent || parent->IsClosed()) return nullptr;
    return parent->FrameWidget();
}

// Sheets hang from the top of their parent's content area, centred, like the
// program's own sheets.
void PlaceAsSheet(QDialog& dialog, const std::shared_ptr<Window>& parent) {
    if (!SheetParent(parent) || !gui_detail::ContentWidget(*parent)) return;
    dialog.adjustSize();
    dialog.move(gui_detail::SheetPosition(gui_detail::ContentWidget(*parent), &dialog));
}

// Runs the dialog's own event loop: modal for the parent window only when there
// is one, for the whole application otherwise.
int RunModal(QDialog& dialog, const std::shared_ptr<Window>& parent) {
    dialog.setWindowModality(SheetParent(parent) ? Qt::WindowModal : Qt::ApplicationModal);
    PlaceAsSheet(dialog, parent);
    return dialog.exec();
}

// Puts the prompt above everything else in the dialog's grid.
void AddPrompt(QFileDialog& dialog, const QString& prompt) {
    auto* grid = qobject_cast<QGridLayout*>(dialog.layout());
    if (!grid) return;  // not the layout we know; the title still says what to do
    auto* label = new QLabel(prompt, &dialog);
    label->setObjectName(QStringLiteral("SaveAsPrompt"));
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    struct Cell {
        QLayoutItem* item;
        int row, column, rowSpan, columnSpan;
    };
    std::vector<Cell> cells;
    for (int i = grid->count() - 1; i >= 0; --i) {
        Cell c{};
        grid->getItemPosition(i, &c.row, &c.column, &c.rowSpan, &c.columnSpan);
        c.item = grid->takeAt(i);
        cells.push_back(c);
    }
    const int columns = std::max(1, grid->columnCount());
    grid->addWidget(label, 0, 0, 1, columns);
    for (auto it = cells.rbegin(); it != cells.rend(); ++it)
        grid->addItem(it->item, it->row + 1, it->column, it->rowSpan, it->columnSpan);
}

// A folder that is a document (a mailbox saved as "name.mbox") is chosen like a
// file, never opened: saving onto it must be refused, not nest a new one inside.
bool IsDocumentFolder(const QString& path) {
    const QFileInfo info(path);
    if (path.isEmpty() || !info.isDir()) return false;
    const QByteArray name = QFile::encodeName(info.fileName());
    return StrEqual(Right(String(name.constData(), static_cast<size_t>(name.size())), 5), ".mbox");
}

// Qt's own save dialog, but a document folder named or picked in it is the
// choice. Other folders open as Qt opens them.
class SaveSheet : public QFileDialog {
public:
    explicit SaveSheet(QWidget* parent) : QFileDialog(parent) {}

    // Call once the dialog has its widgets (Qt's own dialog chosen).
    void Prepare(const QString& acceptCaption);

    QString Choice() const {
        if (!picked_.isEmpty()) return picked_;
        const QStringList chosen = selectedFiles();
        return chosen.isEmpty() ? QString() : chosen.first();
    }

    // Typed, or picked and the accept button pressed.
    void accept() override {
        if (acceptTakesDocument()) return pick(Choice());
        QFileDialog::accept();
    }

protected:
    // A double-click (or the platform's single click) and Return in the file
    // views open folders without passing accept(): catch a document folder first.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The folder the dialog stands in is no name in it.
    bool isDocumentChoice(const QString& path) const {
        if (QFileInfo(path).canonicalFilePath() == directory().canonicalPath()) return false;
        return IsDocumentFolder(path);
    }
    bool acceptTakesDocument() const {
        // ".." typed is Qt's way up.
        if (nameEdit() && nameEdit()->text() == QLatin1String("..")) return false;
        return isDocumentChoice(Choice());
    }
    void pick(const QString& path) {
        picked_ = path;
        QDialog::accept();
    }
    QLineEdit* nameEdit() const { return findChild<QLineEdit*>(QStringLiteral("fileNameEdit")); }
    QPushButton* acceptButton() const {
        auto* box = findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"));
        if (!box) return nullptr;
        if (QPushButton* b = box->button(QDialogButtonBox::Save)) return b;
        return box->button(QDialogButtonBox::Open);
    }
    // Qt captions the button "Open" for any folder; a document folder is saved to.
    void keepAcceptCaption() {
        QPushButton* button = acceptButton();
        if (button && !acceptCaption_.isEmpty() && acceptTakesDocument()) button->setText(acceptCaption_);
    }
    QModelIndex activatedIndex(QAbstractItemView& view, QObject* watched, QEvent* event) const;

    QString picked_, acceptCaption_;
    std::vector<QAbstractItemView*> views_;
};

void SaveSheet::Prepare(const QString& acceptCaption) {
    acceptCaption_ = acceptCaption;
    if (!acceptCaption.isEmpty()) setLabelText(QFileDialog::Accept, acceptCaption);
    for (const char* name : {"listView", "treeView"})
        if (auto* view = findChild<QAbstractItemView*>(QLatin1String(name))) {
            views_.push_back(view);
            view->installEventFilter(this);
            view->viewport()->installEventFilter(this);
            // After Qt's own reaction, which captions the button "Open".
            if (view->selectionModel())
                connect(view->selectionModel(), &QItemSelectionModel::selectionChanged, this,
                        [this] { keepAcceptCaption(); });
        }
    if (QLineEdit* edit = nameEdit())
        connect(edit, &QLineEdit::textChanged, this, [this] { keepAcceptCaption(); });
}

QModelIndex SaveSheet::activatedIndex(QAbstractItemView& view, QObject* watched, QEvent* event) const {
    const bool onViewport = watched == view.viewport();
    switch (event->type()) {
        case QEvent::MouseButtonDblClick:
        case QEvent::MouseButtonRelease: {
            auto* mouse = static_cast<QMouseEvent*>(event);
            if (!onViewport || mouse->button() != Qt::LeftButton) return {};
            const bool singleClick =
                view.style()->styleHint(QStyle::SH_ItemView_ActivateItemOnSingleClick, nullptr, &view) != 0;
            if ((event->type() == QEvent::MouseButtonRelease) != singleClick) return {};
            return view.indexAt(mouse->position().toPoint());
        }
        case QEvent::KeyPress: {
            const int key = static_cast<QKeyEvent*>(event)->key();
            if (onViewport || (key != Qt::Key_Return && key != Qt::Key_Enter)) return {};
            return view.currentIndex();
        }
        default: return {};
    }
}

bool SaveSheet::eventFilter(QObject* watched, QEvent* event) {
    for (QAbstractItemView* view : views_) {
        if (watched != view && watched != view->viewport()) continue;
        const QModelIndex index = activatedIndex(*view, watched, event);
        if (!index.isValid()) break;
        const QString path = index.data(QFileSystemModel::FilePathRole).toString();
        if (!isDocumentChoice(path)) break;
        pick(path);
        return true;
    }
    return QFileDialog::eventFilter(watched, event);
}

}  // namespace

FolderItemPtr SaveAsDialog::ShowModalWithin(const std::shared_ptr<Window>& parent) {
    SaveSheet dialog(SheetParent(parent));
    dialog.setObjectName(QStringLiteral("SaveAsDialog"));
    // Qt's own dialog, so that it can be a sheet of our window and never asks to
    // replace: an existing name is for the caller to refuse.
    dialog.setOption(QFileDialog::DontUseNativeDialog, true);
    dialog.setOption(QFileDialog::DontConfirmOverwrite, true);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setWindowTitle(ToQString(title_));
    dialog.Prepare(ToQString(actionButtonCaption_));
    if (!promptText_.empty()) AddPrompt(dialog, ToQString(promptText_));
    if (!suggestedFileName_.empty()) dialog.selectFile(ToQString(suggestedFileName_));

    if (RunModal(dialog, parent) != QDialog::Accepted) return nullptr;
    const QString chosen = dialog.Choice();
    if (chosen.isEmpty()) return nullptr;
    // File names are bytes in the file system's encoding.
    const QByteArray path = QFile::encodeName(chosen);
    return FolderItem::FromPath(std::string(path.constData(), static_cast<size_t>(path.size())));
}

MessageDialog::MessageDialog()
    : actionButton_(std::make_shared<MessageDialogButton>("OK", true)),
      cancelButton_(std::make_shared<MessageDialogButton>("Cancel", false)),
      alternateActionButton_(std::make_shared<MessageDialogButton>("Don't Save", false)) {}

MessageDialogButtonPtr MessageDialog::ShowModalWithin(const std::shared_ptr<Window>& parent) {
    QMessageBox box(SheetParent(parent));
    box.setObjectName(QStringLiteral("MessageDialog"));
    const QIcon appIcon = QApplication::windowIcon();
    if (!appIcon.isNull())
        box.setIconPixmap(appIcon.pixmap(64, 64));
    else
        box.setIcon(QMessageBox::Information);
    box.setTextFormat(Qt::PlainText);
    box.setText(ToQString(message_));
    box.setInformativeText(ToQString(explanation_));
    // The message is the alert's headline; the explanation stays plain text.
    if (auto* label = box.findChild<QLabel*>(QStringLiteral("qt_msgbox_label"))) {
        QFont f = label->font();
        f.setBold(true);
        label->setFont(f);
    }
    if (auto* label = box.findChild<QLabel*>(QStringLiteral("qt_msgbox_informativelabel")))
        label->setTextFormat(Qt::PlainText);

    struct Entry {
        QAbstractButton* widget;
        MessageDialogButtonPtr button;
    };
    std::vector<Entry> entries;
    auto add = [&](const MessageDialogButtonPtr& b, QMessageBox::ButtonRole role) -> QPushButton* {
        if (!b || !b->Visible()) return nullptr;
        QPushButton* w = box.addButton(ToQString(b->Caption()), role);
        entries.push_back({w, b});
        return w;
    };
    QPushButton* action = add(actionButton_, QMessageBox::AcceptRole);
    QPushButton* cancel = add(cancelButton_, QMessageBox::RejectRole);
    add(alternateActionButton_, QMessageBox::DestructiveRole);
    if (action) box.setDefaultButton(action);
    if (cancel) box.setEscapeButton(cancel);

    // Qt sizes an alert to its headline, which leaves a short explanation in a
    // narrow column; give the texts the width of a sheet.
    if (auto* grid = qobject_cast<QGridLayout*>(box.layout()))
        grid->addItem(new QSpacerItem(kAlertMinWidth, 0, QSizePolicy::Minimum, QSizePolicy::Minimum),
                      grid->rowCount(), 0, 1, std::max(1, grid->columnCount()));

    RunModal(box, parent);
    const QAbstractButton* clicked = box.clickedButton();
    for (const Entry& e : entries)
        if (e.widget == clicked) return e.button;
    return cancelButton_;
}
