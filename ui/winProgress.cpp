/*
 * The progress sheet of a conversion: a bold title, a line of detail, a bar and a Cancel button,
 * laid out from fixed property lists. Text and progress reports from any thread are held under a
 * mutex. At most one queued hand-over at a time carries them to the main thread, and they are
 * shown no more than once per 16 milliseconds. Cancel only sets a flag that Canceled reports.
 * Close shows whatever is still held before the window goes.
 */
#include "ui/winProgress.h"

#include <climits>
#include <optional>
#include <utility>

#include "platform/gui/ControlFactory.h"
#include "platform/gui/Controls.h"

namespace {

const PropertyList kWindowDesign = {
    {"Placement", 2},      {"Width", 300},          {"Height", 130},           {"MinWidth", 64},
    {"MinHeight", 64},     {"MaxWidth", 32000},     {"MaxHeight", 32000},      {"Frame", 8},
    {"Composite", false},  {"HasBackColor", false}, {"BackColor", kWhite},     {"Title", "Progress"},
    {"Visible", true},     {"FullScreen", false},   {"MenuBarVisible", true},  {"CloseButton", false},
    {"Resizeable", false}, {"LiveResize", false},   {"MaximizeButton", false}, {"MinimizeButton", true},
    {"MacProcID", 0},
};

// Both text lines share this design and differ only in name, top, height, text, weight and tab
// order. Each sits at left 20 with width 260, the same as the bar.
PropertyList textDesign(const char* name, int32_t top, int32_t height, const char* text, bool bold,
                        int32_t tabIndex) {
    return {
        {"Index", kNoIndex},   {"Left", 20},           {"Top", top},
        {"Width", 260},        {"Height", height},     {"Name", name},
        {"InitialParent", ""}, {"Text", text},         {"TextAlign", 0},
        {"TextColor", kBlack}, {"TextFont", "System"}, {"Bold", bold},
        {"Italic", false},     {"Underline", false},   {"Multiline", false},
        {"Visible", true},     {"Enabled", true},      {"AutoDeactivate", true},
        {"HelpTag", ""},       {"DataField", ""},      {"DataSource", ""},
        {"TabPanelIndex", 0},  {"LockLeft", false},    {"LockTop", false},
        {"LockRight", false},  {"LockBottom", false},  {"TabIndex", tabIndex},
        {"TabStop", true},
    };
}

const PropertyList kStaticText1 = textDesign("StaticText1", 14, 20, "Converting emlx Files...", true, 0);
const PropertyList kStaticText2 = textDesign("StaticText2", 36, 18, "Starting conversion", false, 2);

const PropertyList kProgressBar1 = {
    {"Index", kNoIndex},   {"Left", 20},         {"Top", 61},
    {"Width", 260},        {"Height", 20},       {"Name", "ProgressBar1"},
    {"InitialParent", ""}, {"Value", 0},         {"Maximum", 100},
    {"Visible", true},     {"Enabled", true},    {"AutoDeactivate", true},
    {"HelpTag", ""},       {"TabPanelIndex", 0}, {"LockLeft", false},
    {"LockTop", false},    {"LockRight", false}, {"LockBottom", false},
    {"TabIndex", 1},       {"TabStop", true},
};

const PropertyList kPushButton1 = {
    {"Index", kNoIndex},
    {"Left", 211},
    {"Top", 90},
    {"Width", 69},
    {"Height", 20},
    {"Name", "PushButton1"},
    {"InitialParent", ""},
    {"Caption", "Cancel"},
    {"Default", false},
    {"Cancel", true},
    {"TextFont", "System"},
    {"Bold", false},
    {"Italic", false},
    {"Underline", false},
    {"Visible", true},
    {"Enabled", true},
    {"AutoDeactivate", true},
    {"HelpTag", ""},
    {"TabPanelIndex", 0},
    {"LockLeft", false},
    {"LockTop", false},
    {"LockRight", false},
    {"LockBottom", false},
    {"TabIndex", 3},
    {"TabStop", true},
};

}  // namespace

void winProgress::Layout() { _SetProperties(kWindowDesign); }

void winProgress::CreateControls() { _CreateControls0(); }

void winProgress::_CreateControls0() {
    CreateControl<StaticText>(*this, "StaticText1", 13.0f, kStaticText1);
    CreateControl<ProgressBar>(*this, "ProgressBar1", std::nullopt, kProgressBar1);
    CreateControl<StaticText>(*this, "StaticText2", 11.0f, kStaticText2);
    CreateControl<PushButton>(*this, "PushButton1", 13.0f, kPushButton1,
                              {{"Action", RuntimeCreateDelegate(this, &winProgress::PushButton1_Action)}});
}

// Nothing stops the run here. The flag stays set and is read through Canceled.
void winProgress::PushButton1_Action() { didCancel = true; }

void winProgress::ChangeProgress(int32_t value, int32_t maximum) {
    {
        std::lock_guard<std::mutex> lock(pendingMutex_);
        // A newer report replaces one not yet shown: (3, 10) followed by (4, 10) before a frame
        // shows only (4, 10).
        pending_.progress = Progress{value, maximum};
    }
    showPending();
}

void winProgress::ChangeText(const String& text) {
    {
        std::lock_guard<std::mutex> lock(pendingMutex_);
        pending_.text = text;
    }
    showPending();
}

// Off the main thread one hand-over at a time carries the newest values, and it
// shows them once a frame at most: a run reports thousands of times a second, and
// a wake-up of the main thread and a repaint of the sheet for each would take
// processor time from the conversion itself.
void winProgress::showPending() {
    // On the main thread the held values are shown at once, with no frame limit.
    if (!OnMainThread()) {
        {
            std::lock_guard<std::mutex> lock(pendingMutex_);
            if (pending_.handedOver) return;  // the queued one takes this change along
            pending_.handedOver = true;
        }
        // The queued call holds the sheet weakly, so it neither keeps a closed sheet alive nor
        // touches it.
        std::weak_ptr<winProgress> sheet = std::static_pointer_cast<winProgress>(shared_from_this());
        RunOnMainThread([sheet] {
            if (auto self = sheet.lock()) self->showHandedOver();
        });
        return;
    }
    applyPending();
}

namespace {
constexpr std::chrono::milliseconds kFrame(16);
}

void winProgress::showHandedOver() {
    // Example: last shown at t and run at t + 5 ms gives a wait of 11 ms. Rounding up turns 10.2
    // ms into 11, so the retry never comes early.
    const auto wait = lastShown_ + kFrame - std::chrono::steady_clock::now();
    if (wait > std::chrono::steady_clock::duration::zero()) {
        std::weak_ptr<winProgress> sheet = std::static_pointer_cast<winProgress>(shared_from_this());
        const auto ms = std::chrono::ceil<std::chrono::milliseconds>(wait).count();
        RunOnMainThreadAfter(static_cast<int>(ms), [sheet] {
            if (auto self = sheet.lock()) self->showHandedOver();
        });
        return;
    }
    applyPending();
}

void winProgress::applyPending() {
    Pending p;
    {
        std::lock_guard<std::mutex> lock(pendingMutex_);
        // Takes the held values and leaves a default Pending in their place. Each value is then
        // shown once, and a later report off the main thread can queue a new hand-over.
        p = std::exchange(pending_, Pending());
    }
    // This moment starts the next frame that showHandedOver waits out.
    lastShown_ = std::chrono::steady_clock::now();
    if (p.text) ControlAs<StaticText>("StaticText2").SetText(*p.text);
    if (p.progress) {
        ProgressBar& bar = ControlAs<ProgressBar>("ProgressBar1");
        // The maximum is set before the value, so a new value above the old maximum is set against
        // the new one.
        bar.SetMaximum(p.progress->maximum);
        bar.SetValue(p.progress->value);
    }
}

// Queued behind the reports, and showing the ones still held back: the sheet
// closes showing the last.
void winProgress::Close() {
    if (Marshal([this] { Close(); })) return;
    // A sheet that is already closed is not updated again.
    if (!IsClosed()) applyPending();
    Window::Close();
}

// The flag is never cleared, so once Cancel is pressed this sheet reports true from then on.
bool winProgress::Canceled() { return didCancel; }
