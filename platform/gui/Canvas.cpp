/*
 * Backs a Canvas with a private QWidget subclass that turns Qt paint events into the canvas's
 * "Paint" event and draws the focus ring itself. Each setter first passes its call to Marshal and
 * returns when Marshal reports it took the call; otherwise it stores the value and updates the
 * widget. applyFocus works out the widget's focus policy, Tab handling and ring from the canvas's
 * fields and TabStop, so every setter that touches focus goes through it.
 */
#include "platform/gui/Canvas.h"

#include <QPaintEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionFocusRect>
#include <QWidget>

#include "platform/gui/MainThread.h"
#include "platform/gui/PictureImage.h"

namespace {

class CanvasWidget : public QWidget {
public:
    Canvas* owner = nullptr;
    bool acceptTabs = false;
    bool focusRing = true;

protected:
    // The ring is drawn after the Paint handler so that it lies on top of what the program drew.
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        if (owner) {
            Graphics g = gui_detail::PainterAccess::On(&painter, width(), height());
            // Qt calls in here: an exception from the handler must not pass through Qt.
            CallGuarded([&] { owner->RaiseEvent<Graphics&>("Paint", g); });
        }
        if (focusRing && hasFocus()) {
            QStyleOptionFocusRect option;
            option.initFrom(this);
            style()->drawPrimitive(QStyle::PE_FrameFocusRect, &option, &painter, this);
        }
    }
    bool focusNextPrevChild(bool next) override {
        // Returning false keeps Tab from moving the focus, so the widget receives the key itself.
        return acceptTabs ? false : QWidget::focusNextPrevChild(next);
    }
    void focusInEvent(QFocusEvent* e) override {
        QWidget::focusInEvent(e);
        // Repaints so the ring appears when the canvas gains the focus and disappears when it
        // loses it.
        if (focusRing) update();
    }
    void focusOutEvent(QFocusEvent* e) override {
        QWidget::focusOutEvent(e);
        if (focusRing) update();
    }
};

CanvasWidget* widgetOf(const Canvas& c) { return static_cast<CanvasWidget*>(c.Widget()); }

}  // namespace

Canvas::Canvas() : RectControl(new CanvasWidget) {
    // The owner pointer is what lets paint events reach this control; the destructor clears it.
    widgetOf(*this)->owner = this;
    widgetOf(*this)->setAutoFillBackground(eraseBackground_);
    applyFocus();
}

Canvas::~Canvas() {
    // The widget may outlive the control for a moment; it must not paint for it.
    if (CanvasWidget* w = widgetOf(*this)) w->owner = nullptr;
}

void Canvas::SetEraseBackground(bool on) {
    if (Marshal([this, on] { SetEraseBackground(on); })) return;
    eraseBackground_ = on;
    if (CanvasWidget* w = widgetOf(*this)) w->setAutoFillBackground(on);
}

void Canvas::SetAcceptFocus(bool on) {
    if (Marshal([this, on] { SetAcceptFocus(on); })) return;
    acceptFocus_ = on;
    applyFocus();
}

void Canvas::SetAcceptTabs(bool on) {
    if (Marshal([this, on] { SetAcceptTabs(on); })) return;
    acceptTabs_ = on;
    applyFocus();
}

void Canvas::SetUseFocusRing(bool on) {
    if (Marshal([this, on] { SetUseFocusRing(on); })) return;
    useFocusRing_ = on;
    applyFocus();
}

void Canvas::applyFocus() {
    CanvasWidget* w = widgetOf(*this);
    if (!w) return;
    // Without AcceptFocus, the canvas never takes the focus. With it, a tab stop takes the focus
    // by Tab and by click, and any other canvas only by click.
    w->setFocusPolicy(!acceptFocus_ ? Qt::NoFocus : TabStop() ? Qt::StrongFocus : Qt::ClickFocus);
    // Tab keys are kept only while the canvas can hold the focus at all.
    w->acceptTabs = acceptFocus_ && acceptTabs_;
    w->focusRing = useFocusRing_;
    w->update();
}

void Canvas::Refresh() {
    if (Marshal([this] { Refresh(); })) return;
    if (CanvasWidget* w = widgetOf(*this)) w->update();
}

bool Canvas::SetProperty(const Property& p) {
    if (p.Is("EraseBackground"))
        SetEraseBackground(p.AsBoolean());
    else if (p.Is("AcceptFocus"))
        SetAcceptFocus(p.AsBoolean());
    else if (p.Is("AcceptTabs"))
        SetAcceptTabs(p.AsBoolean());
    else if (p.Is("UseFocusRing"))
        SetUseFocusRing(p.AsBoolean());
    else if (p.Is("TabStop")) {
        // The base control stores TabStop first, because applyFocus reads it when working out the
        // focus policy.
        RectControl::SetProperty(p);
        applyFocus();  // the canvas's own focus rules, not the base's
    } else
        return RectControl::SetProperty(p);
    return true;
}
