#include "platform/gui/Listbox.h"

#include <algorithm>
#include <optional>
#include <string>
#include <string_view>

#include <QAbstractTableModel>
#include <QApplication>
#include <QDragEnterEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QHeaderView>
#include <QMimeData>
#include <QPainter>
#include <QPointer>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QTreeView>

#include "platform/gui/Cast.h"
#include "platform/gui/DragItem.h"
#include "platform/gui/FileType.h"
#include "platform/gui/PictureImage.h"
#include "platform/gui/QtSupport.h"
#include "platform/gui/UriList.h"

using gui_detail::ToQString;

// The rows as the view reads them: the control's own rows, not a copy. The
// decoration is the row's picture itself, which the delegate paints.
class Listbox::RowModel final : public QAbstractTableModel {
public:
    explicit RowModel(const Listbox& owner) : owner_(owner) {}

    // The rows added while an update is open reach the view in one notice when the
    // outermost update ends, by return or by throw. Updates may nest: a drop's
    // handler adds each row in an update of its own.
    class Update {
    public:
        explicit Update(RowModel& model) : model_(model) { ++model_.updates_; }
        ~Update() {
            if (--model_.updates_ == 0) model_.showAdded();
        }
        Update(const Update&) = delete;
        Update& operator=(const Update&) = delete;

    private:
        RowModel& model_;
    };

    // The rows the view has been told of. The list's own count runs ahead of it
    // only while an update is open.
    int rowCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : shown_; }
    int columnCount(const QModelIndex& parent = {}) const override {
        return parent.isValid() ? 0 : std::max(1, owner_.columnCount_);
    }
    Qt::ItemFlags flags(const QModelIndex& index) const override {
        if (!index.isValid()) return Qt::NoItemFlags;
        return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren;
    }
    QVariant data(const QModelIndex& index, int role) const override {
        if (!index.isValid() || index.row() >= rowCount()) return {};
        const Row& r = owner_.rows_[static_cast<size_t>(index.row())];
        const auto column = static_cast<size_t>(index.column());
        if (role == Qt::DisplayRole && index.column() < owner_.columnCount_)
            return ToQString(r.cell(column).text);
        if (role == Qt::DecorationRole && column == 0 && r.picture) return QVariant::fromValue(r.picture);
        return {};
    }

    // Clearing the rows or changing the columns tells the view of every row, even
    // while an update is open.
    void beginReset() { beginResetModel(); }
    void endReset() {
        shown_ = owner_.ListCount();
        endResetModel();
    }
    // A change to a row the view has not been told of yet reaches it with the row.
    void rowChanged(int row) {
        if (row < rowCount()) emit dataChanged(index(row, 0), index(row, columnCount() - 1));
    }

private:
    void showAdded() {
        const int count = owner_.ListCount();
        if (shown_ >= count) return;
        beginInsertRows({}, shown_, count - 1);
        shown_ = count;
        endInsertRows();
    }

    const Listbox& owner_;
    int shown_ = 0;
    int updates_ = 0;  // open updates
};

namespace {

// Every row is DefaultRowHeight pixels high, and shows its picture drawn into
// the 16 x 16 square before its text, scaled down to fit when it is larger.
class RowDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    int height = 18;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        QSize s = QStyledItemDelegate::sizeHint(option, index);
        s.setHeight(height);
        return s;
    }
    // The style draws background, selection and text and leaves the square free
    // (a decoration it does not know); the picture goes there as it is.
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        QStyledItemDelegate::paint(painter, option, index);
        const auto picture = index.data(Qt::DecorationRole).value<PicturePtr>();
        if (!picture || picture->Width() < 1 || picture->Height() < 1) return;
        QStyleOptionViewItem opt = option;
        initStyleOption(&opt, index);
        const QWidget* widget = option.widget;
        QStyle* style = widget ? widget->style() : QApplication::style();
        const QRect square = style->subElementRect(QStyle::SE_ItemViewItemDecoration, &opt, widget);
        QSize size(picture->Width(), picture->Height());
        if (size.width() > square.width() || size.height() > square.height())
            size.scale(square.size(), Qt::KeepAspectRatio);
        const QRect target(square.x() + (square.width() - size.width()) / 2,
                           square.y() + (square.height() - size.height()) / 2, size.width(), size.height());
        painter->save();
        painter->setRenderHint(QPainter::SmoothPixmapTransform, true);
        using gui_detail::Composited, gui_detail::ImageOf;
        painter->drawImage(target, picture->HasMask() ? Composited(*picture) : ImageOf(*picture));
        painter->restore();
    }
};

// The list's Qt widget. Dragged files go to the control's drop filter and drop
// delivery; owner is guarded by the control's receiver, which dies with it.
class ListWidget : public QTreeView {
public:
    Listbox* owner = nullptr;
    QPointer<QObject> ownerAlive;

protected:
    void dragEnterEvent(QDragEnterEvent* e) override { accept(e); }
    void dragMoveEvent(QDragMoveEvent* e) override { accept(e); }
    void dropEvent(QDropEvent* e) override {
        std::vector<FolderItemPtr> items;
        if (!collect(e->mimeData(), &items)) {
            e->ignore();
            return;
        }
        e->acceptProposedAction();
        Listbox* list = owner;
        CallGuarded([&] { list->DeliverDrop(std::move(items), static_cast<int32_t>(e->dropAction())); });
    }

private:
    // Entering and moving only ask whether one admitted file is there.
    void accept(QDropEvent* e) {
        if (collect(e->mimeData(), nullptr))
            e->acceptProposedAction();
        else
            e->ignore();
    }

    // One entry per dragged item: the admitted files, and nullptr for items that
    // carry no file. False when no admitted file is among them. Without items,
    // stops at the first admitted file. The list is read as the bytes it came in:
    // a drag of many files makes no URL object per file.
    bool collect(const QMimeData* mime, std::vector<FolderItemPtr>* items) const {
        if (!ownerAlive || !owner || !mime || !mime->hasUrls()) return false;
        bool anyFile = false;
        const QByteArray list = mime->data(QStringLiteral("text/uri-list"));
        if (items) items->reserve(static_cast<size_t>(list.count('\n')) + 1);
        gui_detail::ForEachUri(std::string_view(list.constData(), static_cast<size_t>(list.size())),
                               [&](std::string_view url) {
                                   std::optional<std::string> path = gui_detail::LocalPathOfUrl(url);
                                   if (!path) {
                                       if (items) items->push_back(nullptr);
                                       return true;
                                   }
                                   FolderItemPtr f = FolderItem::FromNativePath(std::move(*path));
                                   if (f && owner->AcceptsDrop(*f)) {
                                       anyFile = true;
                                       if (!items) return false;
                                       items->push_back(std::move(f));
                                   }
                                   return true;
                               });
        return anyFile;
    }
};

ListWidget* widgetOf(const Listbox* l) { return static_cast<ListWidget*>(l->Widget()); }

}  // namespace

Listbox::Listbox() : RectControl(new ListWidget) {
    auto* w = widgetOf(this);
    model_ = std::make_unique<RowModel>(*this);
    w->setModel(model_.get());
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

Listbox::~Listbox() = default;

void Listbox::applyColumns() {
    auto* w = widgetOf(this);
    if (!w) return;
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
    if (widgetOf(this)) model_->rowChanged(index);
}

void Listbox::AddRow(const String& text) {
    if (Marshal([this, text] { AddRow(text); })) return;
    RowModel::Update update(*model_);
    Row& r = rows_.emplace_back();
    r.first.text = text;
    r.resize(columnCount_);
    lastIndex_ = ListCount() - 1;
}

void Listbox::DeleteAllRows() {
    if (Marshal([this] { DeleteAllRows(); })) return;
    model_->beginReset();
    rows_.clear();
    lastIndex_ = -1;
    model_->endReset();
}

void Listbox::Row::resize(int32_t columns) {
    if (columns <= 1) {
        more.reset();
        return;
    }
    if (!more) more = std::make_unique<std::vector<CellData>>();
    more->resize(static_cast<size_t>(columns - 1));
}

String Listbox::Cell(int32_t r, int32_t c) const { return row(r, c).cell(static_cast<size_t>(c)).text; }

void Listbox::SetCell(int32_t r, int32_t c, const String& text) {
    if (Marshal([this, r, c, text] { SetCell(r, c, text); })) return;
    row(r, c).cell(static_cast<size_t>(c)).text = text;
    showRow(r);
}

std::any Listbox::CellTag(int32_t r, int32_t c) const { return row(r, c).cell(static_cast<size_t>(c)).tag; }

void Listbox::SetCellTag(int32_t r, int32_t c, std::any tag) {
    if (Marshal([this, r, c, tag] { SetCellTag(r, c, tag); })) return;
    row(r, c).cell(static_cast<size_t>(c)).tag = std::move(tag);
}

PicturePtr Listbox::RowPicture(int32_t r) const { return row(r, 0).picture; }

void Listbox::SetRowPicture(int32_t r, PicturePtr picture) {
    if (Marshal([this, r, picture] { SetRowPicture(r, picture); })) return;
    row(r, 0).picture = std::move(picture);
    showRow(r);
}

int32_t Listbox::ListIndex() const {
    auto* w = widgetOf(this);
    if (!w || !w->selectionModel()) return -1;
    const auto selected = w->selectionModel()->selectedIndexes();
    return selected.isEmpty() ? -1 : selected.first().row();
}

void Listbox::SetColumnCount(int32_t n) {
    if (Marshal([this, n] { SetColumnCount(n); })) return;
    model_->beginReset();
    columnCount_ = std::max(1, n);
    for (Row& r : rows_) r.resize(columnCount_);
    model_->endReset();
    applyColumns();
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
    static const char* const passive[] = {"ColumnsResizable",  "SelectionType",       "RequiresSelection",
                                          "EnableDragReorder", "EnableDrag",          "Hierarchical",
                                          "GridLinesVertical", "GridLinesHorizontal", "HeadingIndex",
                                          "InitialValue",      "ColumnWidths"};
    if (p.Is("ColumnCount"))
        SetColumnCount(p.AsInt32());
    else if (p.Is("DefaultRowHeight"))
        SetDefaultRowHeight(p.AsInt32());
    else if (p.Is("HasHeading"))
        SetHasHeading(p.AsBoolean());
    else if (p.Is("ScrollBarVertical"))
        SetScrollBarVertical(p.AsBoolean());
    else if (p.Is("ScrollBarHorizontal"))
        SetScrollBarHorizontal(p.AsBoolean());
    else if (std::any_of(std::begin(passive), std::end(passive), [&](const char* n) { return p.Is(n); })) {
        // Kept as given: the list's selection, grid and heading sort are the Qt
        // defaults, which match these designs.
        KeepDesignValue(p);
    } else
        return RectControl::SetProperty(p);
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
    // A drop of a whole mailbox adds its rows in one go; the view learns of them
    // together.
    RowModel::Update update(*model_);
    RaiseEvent<DragItem&, int32_t>("DropObject", drag, action);
}
