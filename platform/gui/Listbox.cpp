#include "platform/gui/Listbox.h"

#include <algorithm>

#include <QDragEnterEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QFile>
#include <QHeaderView>
#include <QMimeData>
#include <QPixmap>
#include <QPointer>
#include <QStyledItemDelegate>
#include <QTreeWidget>
#include <QUrl>

#include "platform/gui/Cast.h"
#include "platform/gui/DragItem.h"
#include "platform/gui/FileType.h"
#include "platform/gui/QtSupport.h"

using gui_detail::ToQString;

namespace {

// Every row is DefaultRowHeight pixels high.
class RowDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    int height = 18;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        QSize s = QStyledItemDelegate::sizeHint(option, index);
        s.setHeight(height);
        return s;
    }
};

// The list's Qt widget. Dragged files go to the control's drop filter and drop
// delivery; owner is guarded by the control's receiver, which dies with it.
class ListWidget : public QTreeWidget {
public:
    Listbox* owner = nullptr;
    QPointer<QObject> ownerAlive;

protected:
    void dragEnterEvent(QDragEnterEvent* e) override { accept(e); }
    void dragMoveEvent(QDragMoveEvent* e) override { accept(e); }
    void dropEvent(QDropEvent* e) override {
        std::vector<FolderItemPtr> items;
        if (!collect(e->mimeData(), items)) {
            e->ignore();
            return;
        }
        e->acceptProposedAction();
        Listbox* list = owner;
        CallGuarded([&] { list->DeliverDrop(std::move(items), static_cast<int32_t>(e->dropAction())); });
    }

private:
    void accept(QDropEvent* e) {
        std::vector<FolderItemPtr> items;
        if (collect(e->mimeData(), items)) e->acceptProposedAction();
        else e->ignore();
    }

    // One entry per dragged item: the admitted files, and nullptr for items that
    // carry no file. False when no admitted file is among them.
    bool collect(const QMimeData* mime, std::vector<FolderItemPtr>& items) const {
        if (!ownerAlive || !owner || !mime || !mime->hasUrls()) return false;
        bool anyFile = false;
        for (const QUrl& url : mime->urls()) {
            if (!url.isLocalFile()) {
                items.push_back(nullptr);
                continue;
            }
            const QByteArray path = QFile::encodeName(url.toLocalFile());
            FolderItemPtr f = FolderItem::FromPath(std::string(path.constData(), static_cast<size_t>(path.size())));
            if (f && owner->AcceptsDrop(*f)) {
                items.push_back(std::move(f));
                anyFile = true;
            }
        }
        return anyFile;
    }
};

ListWidget* widgetOf(const Listbox* l) { return static_cast<ListWidget*>(l->Widget()); }

}  // namespace

Listbox::Listbox() : RectControl(new ListWidget) {
    auto* w = widgetOf(this);
    w->owner = this;
    w->ownerAlive = Receiver();
    w->setRootIsDecorated(false);
    w->setUniformRowHeights(true);
    w->setSelectionMode(QAbstractItemView::SingleSelection);
    w->setEditTriggers(QAbstractItemView::NoEditTriggers);
    w->setIconSize(QSize(16, 16));
    w->setItemDelegate(new RowDelegate(w));
    w->setAcceptDrops(false);
    w->viewport()->setAcceptDrops(false);
    applyColumns();
    ApplyTextStyle();
}

void Listbox::applyColumns() {
    auto* w = widgetOf(this);
    if (!w) return;
    w->setColumnCount(std::max(1, columnCount_));
    w->setHeaderHidden(!hasHeading_);
    w->setVerticalScrollBarPolicy(scrollBarVertical_ ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
    w->setHorizontalScrollBarPolicy(scrollBarHorizontal_ ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
    static_cast<RowDelegate*>(w->itemDelegate())->height = defaultRowHeight_;
    w->doItemsLayout();
}

void Listbox::ApplyTextStyle() { RectControl::ApplyTextStyle(); }

const Listbox::Row& Listbox::row(int32_t index, int32_t column) const {
    if (index < 0 || index >= ListCount() || column < 0 || column >= columnCount_)
        throw OutOfBoundsException("row " + Str(index) + ", column " + Str(column) + " is outside the list");
    return rows_[static_cast<size_t>(index)];
}

Listbox::Row& Listbox::row(int32_t index, int32_t column) {
    return const_cast<Row&>(static_cast<const Listbox*>(this)->row(index, column));
}

void Listbox::showRow(int32_t index) {
    auto* w = widgetOf(this);
    if (!w) return;
    QTreeWidgetItem* item = w->topLevelItem(index);
    if (!item) return;
    const Row& r = rows_[static_cast<size_t>(index)];
    for (int32_t c = 0; c < columnCount_; ++c) item->setText(c, ToQString(r.cells[static_cast<size_t>(c)]));
    QIcon icon;
    if (r.picture) icon = QIcon(QPixmap::fromImage(r.picture->HasMask() ? r.picture->Composited() : r.picture->Image()));
    item->setIcon(0, icon);
}

void Listbox::AddRow(const String& text) {
    if (Marshal([this, text] { AddRow(text); })) return;
    Row r;
    r.cells.resize(static_cast<size_t>(std::max(1, columnCount_)));
    r.tags.resize(r.cells.size());
    r.cells[0] = text;
    rows_.push_back(std::move(r));
    lastIndex_ = ListCount() - 1;
    if (auto* w = widgetOf(this)) {
        w->addTopLevelItem(new QTreeWidgetItem);
        showRow(lastIndex_);
    }
}

void Listbox::DeleteAllRows() {
    if (Marshal([this] { DeleteAllRows(); })) return;
    rows_.clear();
    lastIndex_ = -1;
    if (auto* w = widgetOf(this)) w->clear();
}

String Listbox::Cell(int32_t r, int32_t c) const { return row(r, c).cells[static_cast<size_t>(c)]; }

void Listbox::SetCell(int32_t r, int32_t c, const String& text) {
    if (Marshal([this, r, c, text] { SetCell(r, c, text); })) return;
    row(r, c).cells[static_cast<size_t>(c)] = text;
    showRow(r);
}

std::any Listbox::CellTag(int32_t r, int32_t c) const { return row(r, c).tags[static_cast<size_t>(c)]; }

void Listbox::SetCellTag(int32_t r, int32_t c, std::any tag) {
    if (Marshal([this, r, c, tag] { SetCellTag(r, c, tag); })) return;
    row(r, c).tags[static_cast<size_t>(c)] = std::move(tag);
}

PicturePtr Listbox::RowPicture(int32_t r) const { return row(r, 0).picture; }

void Listbox::SetRowPicture(int32_t r, PicturePtr picture) {
    if (Marshal([this, r, picture] { SetRowPicture(r, picture); })) return;
    row(r, 0).picture = std::move(picture);
    showRow(r);
}

int32_t Listbox::ListIndex() const {
    auto* w = widgetOf(this);
    if (!w) return -1;
    const auto selected = w->selectedItems();
    return selected.isEmpty() ? -1 : w->indexOfTopLevelItem(selected.first());
}

void Listbox::SetColumnCount(int32_t n) {
    if (Marshal([this, n] { SetColumnCount(n); })) return;
    columnCount_ = std::max(1, n);
    for (Row& r : rows_) {
        r.cells.resize(static_cast<size_t>(columnCount_));
        r.tags.resize(static_cast<size_t>(columnCount_));
    }
    applyColumns();
    for (int32_t i = 0; i < ListCount(); ++i) showRow(i);
}

void Listbox::SetDefaultRowHeight(int32_t h) {
    if (Marshal([this, h] { SetDefaultRowHeight(h); })) return;
    defaultRowHeight_ = h > 0 ? h : 18;
    applyColumns();
}

void Listbox::SetHasHeading(bool on) {
    if (Marshal([this, on] { SetHasHeading(on); })) return;
    hasHeading_ = on;
    applyColumns();
}

void Listbox::SetScrollBarVertical(bool on) {
    if (Marshal([this, on] { SetScrollBarVertical(on); })) return;
    scrollBarVertical_ = on;
    applyColumns();
}

void Listbox::SetScrollBarHorizontal(bool on) {
    if (Marshal([this, on] { SetScrollBarHorizontal(on); })) return;
    scrollBarHorizontal_ = on;
    applyColumns();
}

bool Listbox::SetProperty(const Property& p) {
    static const char* const passive[] = {"ColumnsResizable", "SelectionType",       "RequiresSelection",
                                          "EnableDragReorder", "EnableDrag",         "Hierarchical",
                                          "GridLinesVertical", "GridLinesHorizontal", "HeadingIndex",
                                          "InitialValue",      "ColumnWidths"};
    if (p.Is("ColumnCount")) SetColumnCount(p.AsInt32());
    else if (p.Is("DefaultRowHeight")) SetDefaultRowHeight(p.AsInt32());
    else if (p.Is("HasHeading")) SetHasHeading(p.AsBoolean());
    else if (p.Is("ScrollBarVertical")) SetScrollBarVertical(p.AsBoolean());
    else if (p.Is("ScrollBarHorizontal")) SetScrollBarHorizontal(p.AsBoolean());
    else if (std::any_of(std::begin(passive), std::end(passive), [&](const char* n) { return p.Is(n); })) {
        // Kept as given: the list's selection, grid and heading sort are the Qt
        // defaults, which match these designs.
        KeepDesignValue(p);
    } else return RectControl::SetProperty(p);
    return true;
}

void Listbox::AcceptFileDrop(const String& fileTypeName) {
    if (Marshal([this, fileTypeName] { AcceptFileDrop(fileTypeName); })) return;
    acceptedTypes_.push_back(fileTypeName);
    if (auto* w = widgetOf(this)) {
        w->setAcceptDrops(true);
        w->viewport()->setAcceptDrops(true);
    }
}

bool Listbox::AcceptsDrop(const FolderItem& file) const {
    for (const String& name : acceptedTypes_)
        if (auto type = LookupFileType(name); type && type->Admits(file)) return true;
    // Mail keeps the attachments of a partly downloaded .emlx message in
    // ".emlxpart" files beside it; they come along wherever .emlx files are taken.
    for (const String& name : acceptedTypes_) {
        auto type = LookupFileType(name);
        if (!type) continue;
        for (const String& ext : type->extensions) {
            if (!StrEqual(ext, ".emlx")) continue;
            const String fileName = file.Name();
            const std::string_view part = ".emlxpart";
            if (fileName.size() >= part.size() &&
                StrEqual(std::string_view(fileName).substr(fileName.size() - part.size()), part))
                return true;
        }
    }
    return false;
}

void Listbox::DeliverDrop(std::vector<FolderItemPtr> items, int32_t action) {
    if (items.empty()) return;
    DragItem drag(std::move(items));
    RaiseEvent<DragItem&, int32_t>("DropObject", drag, action);
}
