/*
 * Binds framework controls to Qt widgets: each RectControl wraps one widget, keeps every design
 * value in its own fields, and pushes a value to the widget whenever its setter runs. Every public
 * setter first calls Marshal; off the main thread that queues the same call and returns, so only
 * the main-thread pass stores and applies. attach later replays geometry, style and visibility,
 * which covers values set before the control had a window. Text styling goes through
 * ApplyTextStyle, which StaticText and PushButton extend to fit the font to the control's box.
 * Property lists are dispatched by SetProperty, subclass first, then base.
 */
#include "platform/gui/Controls.h"

#include <QApplication>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QStyle>
#include <algorithm>

#include "platform/gui/QtAccess.h"
#include "platform/gui/QtSupport.h"

using gui_detail::BaseFont;
using gui_detail::ToQString;

// QPointer turns null if Qt deletes the widget, for example together with its window, which is why
// every method tests qt_->widget before using it.
struct RectControl::Widgets {
    QPointer<QWidget> widget;
    // Context of the widget's signal connections: deleting it with the control
    // cuts them, so a signal can never reach a control that is gone.
    QObject* receiver = nullptr;
    // The widget's focus policy as built, kept so that SetTabStop(true) can restore it after
    // switching it to NoFocus.
    Qt::FocusPolicy focusPolicy = Qt::NoFocus;
};

namespace {

// Design values every control keeps without acting on them.
bool isPassive(const Property& p) {
    static const char* const names[] = {"AutoDeactivate", "InitialParent", "TabPanelIndex", "LockLeft",
                                        "LockTop",        "LockRight",     "LockBottom",    "Index",
                                        "DataSource",     "DataField",     "UseFocusRing"};
    return std::any_of(std::begin(names), std::end(names), [&](const char* n) { return p.Is(n); });
}

std::any toAny(const Property::Value& v) {
    // Copies whichever alternative the variant holds into std::any, so a DesignValue reader must
    // any_cast to exactly that stored type.
    return std::visit([](const auto& x) { return std::any(x); }, v);
}

// Any value other than 1 or 2, negatives included, gives left alignment.
Qt::Alignment horizontalAlignment(int32_t textAlign) {
    switch (textAlign) {
        case 1: return Qt::AlignHCenter;
        case 2: return Qt::AlignRight;
        default: return Qt::AlignLeft;
    }
}

}  // namespace

// The widget starts parentless and hidden, placed at the default 0,0 and 80 by 20 from the fields.
RectControl::RectControl(QWidget* widget) : qt_(std::make_unique<Widgets>()) {
    qt_->widget = widget;
    qt_->receiver = new QObject;
    qt_->focusPolicy = widget->focusPolicy();
    // A parentless widget that is shown becomes a top-level window of its own.
    widget->hide();
    applyGeometry();
}

// Deleting the receiver first disconnects the widget's signals, so no slot can run into this
// control after it is gone. A widget with a parent belongs to that parent; only a parentless one
// is deleted here, later, through the event loop.
RectControl::~RectControl() {
    // Controls die on the main thread: a window hands its controls over to it.
    delete qt_->receiver;
    if (qt_->widget && !qt_->widget->parentWidget()) qt_->widget->deleteLater();
}

QWidget* RectControl::Widget() const { return qt_->widget; }
QObject* RectControl::Receiver() const { return qt_->receiver; }

// Qt hides a widget when it changes parent, so setParent must come before the geometry, style and
// visibility are replayed from the fields.
void RectControl::attach(const std::shared_ptr<::Window>& window, QWidget* content,
                         std::function<void()> rolesChanged) {
    window_ = window;
    rolesChanged_ = std::move(rolesChanged);
    QWidget* w = qt_->widget;
    if (!w) return;
    w->setParent(content);
    applyGeometry();
    ApplyTextStyle();
    w->setVisible(visible_);
}

void RectControl::applyGeometry() {
    // Only what the widget gets is clamped: a width of -5 reaches Qt as 0, while Width() still
    // returns -5.
    if (QWidget* w = qt_->widget) w->setGeometry(left_, top_, std::max(0, width_), std::max(0, height_));
}

void RectControl::_SetProperties(const PropertyList& list) {
    // Stops at the first unknown name; the entries before it stay applied.
    for (const Property& p : list)
        if (!SetProperty(p)) throw DesignError(String("control ") + name_ + " has no property " + p.name);
}

// isPassive is tested last, so a name handled above is never merely kept. The method returns false
// only when no branch matches.
bool RectControl::SetProperty(const Property& p) {
    if (p.Is("Left"))
        SetLeft(p.AsInt32());
    else if (p.Is("Top"))
        SetTop(p.AsInt32());
    else if (p.Is("Width"))
        SetWidth(p.AsInt32());
    else if (p.Is("Height"))
        SetHeight(p.AsInt32());
    else if (p.Is("Visible"))
        SetVisible(p.AsBoolean());
    else if (p.Is("Enabled"))
        SetEnabled(p.AsBoolean());
    else if (p.Is("TabIndex"))
        SetTabIndex(p.AsInt32());
    else if (p.Is("TabStop"))
        SetTabStop(p.AsBoolean());
    else if (p.Is("HelpTag"))
        SetHelpTag(p.AsString());
    else if (p.Is("Name"))
        SetName(p.AsString());
    else if (p.Is("TextSize"))
        SetTextSize(p.AsSingle());
    else if (p.Is("TextFont"))
        SetTextFont(p.AsString());
    else if (p.Is("Bold"))
        SetBold(p.AsBoolean());
    else if (p.Is("Italic"))
        SetItalic(p.AsBoolean());
    else if (p.Is("Underline"))
        SetUnderline(p.AsBoolean());
    else if (p.Is("TextColor"))
        SetTextColor(p.AsColor());
    else if (p.Is("TextAlign"))
        SetTextAlign(p.AsInt32());
    else if (isPassive(p))
        KeepDesignValue(p);
    else
        return false;
    return true;
}

// Setting the same name again replaces the earlier value.
void RectControl::KeepDesignValue(const Property& p) { designValues_[p.name] = toAny(p.value); }

std::any RectControl::DesignValue(const String& name) const {
    // An empty std::any means the name was never set.
    auto it = designValues_.find(name);
    return it == designValues_.end() ? std::any() : it->second;
}

void RectControl::SetName(const String& name) {
    // The lambda captures by value, so the queued call does not depend on the caller's string
    // staying alive; on the main thread Marshal returns false and the call carries on.
    if (Marshal([this, name] { SetName(name); })) return;
    name_ = name;
    if (qt_->widget) qt_->widget->setObjectName(ToQString(name));
}

void RectControl::SetLeft(int32_t v) {
    if (Marshal([this, v] { SetLeft(v); })) return;
    left_ = v;
    applyGeometry();
}

void RectControl::SetTop(int32_t v) {
    if (Marshal([this, v] { SetTop(v); })) return;
    top_ = v;
    applyGeometry();
}

void RectControl::SetWidth(int32_t v) {
    if (Marshal([this, v] { SetWidth(v); })) return;
    width_ = v;
    applyGeometry();
    // Size changes restyle the text, since subclasses fit their font into Width by Height.
    ApplyTextStyle();
}

void RectControl::SetHeight(int32_t v) {
    if (Marshal([this, v] { SetHeight(v); })) return;
    height_ = v;
    applyGeometry();
    ApplyTextStyle();
}

void RectControl::SetVisible(bool v) {
    if (Marshal([this, v] { SetVisible(v); })) return;
    // visible_ is recorded even while the control is unattached; attach applies it.
    visible_ = v;
    // A control outside a window stays hidden: shown, it would be a window itself.
    if (QWidget* w = qt_->widget; w && w->parentWidget()) w->setVisible(v);
}

void RectControl::SetEnabled(bool v) {
    if (Marshal([this, v] { SetEnabled(v); })) return;
    enabled_ = v;
    if (QWidget* w = qt_->widget) w->setEnabled(v);
}

void RectControl::SetTabStop(bool v) {
    if (Marshal([this, v] { SetTabStop(v); })) return;
    tabStop_ = v;
    if (QWidget* w = qt_->widget) w->setFocusPolicy(v ? qt_->focusPolicy : Qt::NoFocus);
}

void RectControl::SetHelpTag(const String& v) {
    if (Marshal([this, v] { SetHelpTag(v); })) return;
    helpTag_ = v;
    if (QWidget* w = qt_->widget) w->setToolTip(ToQString(v));
}

void RectControl::SetTextSize(float pixels) {
    if (Marshal([this, pixels] { SetTextSize(pixels); })) return;
    textSize_ = pixels;
    ApplyTextStyle();
}

void RectControl::SetTextFont(const String& family) {
    if (Marshal([this, family] { SetTextFont(family); })) return;
    textFont_ = family;
    ApplyTextStyle();
}

void RectControl::SetBold(bool v) {
    if (Marshal([this, v] { SetBold(v); })) return;
    bold_ = v;
    ApplyTextStyle();
}

void RectControl::SetItalic(bool v) {
    if (Marshal([this, v] { SetItalic(v); })) return;
    italic_ = v;
    ApplyTextStyle();
}

void RectControl::SetUnderline(bool v) {
    if (Marshal([this, v] { SetUnderline(v); })) return;
    underline_ = v;
    ApplyTextStyle();
}

void RectControl::SetTextColor(Color c) {
    if (Marshal([this, c] { SetTextColor(c); })) return;
    textColor_ = c;
    ApplyTextStyle();
}

void RectControl::SetTextAlign(int32_t v) {
    if (Marshal([this, v] { SetTextAlign(v); })) return;
    textAlign_ = v;
    ApplyTextStyle();
}

QFont gui_detail::BaseFont(const RectControl& c) {
    return gui_detail::ControlFont(c.TextFont(), c.TextSize(), c.Bold(), c.Italic(), c.Underline());
}

// rolesChanged_ is set only by attach, so before that a role change notifies nobody.
void RectControl::ButtonRolesChanged() const {
    if (rolesChanged_) rolesChanged_();
}

// Subclasses call this first and then may set a fitted font over the base one.
void RectControl::ApplyTextStyle() {
    QWidget* w = qt_->widget;
    if (!w) return;
    w->setFont(BaseFont(*this));
    QPalette pal = w->palette();
    // Black is the designs' default text colour: the desktop's own text colour,
    // which stays readable on a dark theme.
    const QPalette base = QApplication::palette(w);
    // Only exact black takes the desktop colours; any other colour, such as (255,0,0), is used for
    // all three text roles.
    const QColor c = textColor_ == kBlack ? base.color(QPalette::WindowText)
                                          : QColor(textColor_.red, textColor_.green, textColor_.blue);
    pal.setColor(QPalette::WindowText, c);
    // With black, each role keeps its own desktop colour rather than sharing WindowText's.
    pal.setColor(QPalette::ButtonText, textColor_ == kBlack ? base.color(QPalette::ButtonText) : c);
    pal.setColor(QPalette::Text, textColor_ == kBlack ? base.color(QPalette::Text) : c);
    w->setPalette(pal);
}

void RectControl::_AddMenuHandler(const String& itemName, std::function<bool()> handler) {
    menuHandlers_[itemName] = std::move(handler);
}

bool RectControl::_HandleMenuCommand(const String& itemName) {
    auto it = menuHandlers_.find(itemName);
    // An item with no entry or with an empty function reports false, as not handled.
    if (it == menuHandlers_.end() || !it->second) return false;
    // Copied so the running handler stays alive if it installs another for the same item name.
    const auto handler = it->second;
    return handler();
}

// ---------------------------------------------------------------- StaticText

namespace {

// A CR, an LF or a CR LF breaks the line, as in the designs' texts.
QString labelText(const String& text) {
    QString s = ToQString(text);
    // CR LF is replaced first: replacing lone CR first would turn "a\r\nb" into two line breaks
    // instead of one.
    s.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    s.replace(QChar(u'\r'), QChar(u'\n'));
    return s;
}

}  // namespace

StaticText::StaticText() : RectControl(new QLabel) {
    auto* label = static_cast<QLabel*>(Widget());
    // Plain text, so markup in a design's text is shown as written; zero margin and indent leave
    // the whole box for fitting.
    label->setTextFormat(Qt::PlainText);
    label->setMargin(0);
    label->setIndent(0);
    label->setFocusPolicy(Qt::NoFocus);
    // Base constructors do not style the text; calling it here reaches this class's override,
    // which a call inside the base constructor would not.
    ApplyTextStyle();
}

void StaticText::SetText(const String& text) {
    if (Marshal([this, text] { SetText(text); })) return;
    text_ = text;
    if (auto* label = static_cast<QLabel*>(Widget())) label->setText(labelText(text));
    ApplyTextStyle();
}

void StaticText::SetMultiline(bool on) {
    if (Marshal([this, on] { SetMultiline(on); })) return;
    multiline_ = on;
    ApplyTextStyle();
}

bool StaticText::SetProperty(const Property& p) {
    if (p.Is("Text"))
        SetText(p.AsString());
    else if (p.Is("Multiline"))
        SetMultiline(p.AsBoolean());
    else
        return RectControl::SetProperty(p);
    return true;
}

void StaticText::ApplyTextStyle() {
    RectControl::ApplyTextStyle();
    auto* label = static_cast<QLabel*>(Widget());
    if (!label) return;
    // Text always hangs from the top; only the horizontal part follows TextAlign.
    const Qt::Alignment align = horizontalAlignment(TextAlign()) | Qt::AlignTop;
    label->setAlignment(align);
    label->setWordWrap(multiline_);
    const int flags = static_cast<int>(align) | (multiline_ ? Qt::TextWordWrap : Qt::TextSingleLine);
    // The label's final font is the one FitFont makes from the base font for this text, this box
    // and these same wrap flags, replacing the font the base class set.
    label->setFont(gui_detail::FitFont(BaseFont(*this), labelText(text_), Width(), Height(), flags));
}

// ---------------------------------------------------------------- PushButton

PushButton::PushButton() : RectControl(new QPushButton) {
    auto* button = static_cast<QPushButton*>(Widget());
    // With autoDefault off, Qt does not turn a focused button into the default one; only
    // SetDefault assigns that role.
    button->setAutoDefault(false);
    // Qt calls in here: an exception from the handler must not pass through Qt.
    QObject::connect(button, &QPushButton::clicked, Receiver(), [this] { CallGuarded([this] { Push(); }); });
    ApplyTextStyle();
}

void PushButton::SetCaption(const String& caption) {
    if (Marshal([this, caption] { SetCaption(caption); })) return;
    caption_ = caption;
    if (auto* button = static_cast<QPushButton*>(Widget())) button->setText(ToQString(caption));
    ApplyTextStyle();
}

void PushButton::SetDefault(bool on) {
    if (Marshal([this, on] { SetDefault(on); })) return;
    default_ = on;
    if (auto* button = static_cast<QPushButton*>(Widget())) button->setDefault(on);
    ButtonRolesChanged();
}

void PushButton::SetCancel(bool on) {
    if (Marshal([this, on] { SetCancel(on); })) return;
    cancel_ = on;
    // Cancel has no QPushButton setting; the window learns of it through the role callback.
    ButtonRolesChanged();
}

// RaiseEvent returns false when no Action handler is installed; a push then does nothing.
void PushButton::Push() { RaiseEvent("Action"); }

bool PushButton::SetProperty(const Property& p) {
    if (p.Is("Caption"))
        SetCaption(p.AsString());
    else if (p.Is("Default"))
        SetDefault(p.AsBoolean());
    else if (p.Is("Cancel"))
        SetCancel(p.AsBoolean());
    else
        return RectControl::SetProperty(p);
    return true;
}

void PushButton::ApplyTextStyle() {
    RectControl::ApplyTextStyle();
    auto* button = static_cast<QPushButton*>(Widget());
    if (!button) return;
    // The style's button margin is taken off both sides: a width of 80 with a margin of 6 leaves
    // 68 pixels for the caption.
    const int margin = button->style()->pixelMetric(QStyle::PM_ButtonMargin, nullptr, button);
    button->setFont(gui_detail::FitFont(BaseFont(*this), ToQString(caption_), Width() - 2 * margin, Height(),
                                        Qt::AlignCenter | Qt::TextSingleLine));
}

// ---------------------------------------------------------------- ProgressBar

ProgressBar::ProgressBar() : RectControl(new QProgressBar) {
    auto* bar = static_cast<QProgressBar*>(Widget());
    bar->setTextVisible(false);
    bar->setFocusPolicy(Qt::NoFocus);
    // Applies the default range 0 to 100 and value 0 to the new bar.
    show();
}

void ProgressBar::SetValue(int32_t v) {
    if (Marshal([this, v] { SetValue(v); })) return;
    value_ = v;
    // The field keeps the value as given; only the widget sees it clamped.
    show();
}

void ProgressBar::SetMaximum(int32_t m) {
    if (Marshal([this, m] { SetMaximum(m); })) return;
    maximum_ = m;
    show();
}

void ProgressBar::show() {
    auto* bar = static_cast<QProgressBar*>(Widget());
    if (!bar) return;
    // The bar keeps the numbers as given; the widget draws them within its range
    // (a maximum of 0 would make Qt's bar a busy indicator).
    const int max = std::max(1, maximum_);
    bar->setRange(0, max);
    // Maximum 0 with value 5 gives range 0 to 1 and shows 1; value -3 with maximum 100 shows 0.
    bar->setValue(std::clamp(value_, 0, max));
}

bool ProgressBar::SetProperty(const Property& p) {
    if (p.Is("Value"))
        SetValue(p.AsInt32());
    else if (p.Is("Maximum"))
        SetMaximum(p.AsInt32());
    else
        return RectControl::SetProperty(p);
    return true;
}
