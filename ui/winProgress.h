#pragma once
// The progress sheet of one conversion: a heading, a status line, a bar and
// Cancel. The conversion thread reports to it from its own thread and closes it;
// Cancel only raises a flag that the thread polls. Reports that come faster than
// the main thread shows them are merged: the sheet skips to the newest.
#include <atomic>
#include <cstdint>
#include <mutex>
#include <optional>

#include "engine/ConversionInterfaces.h"
#include "platform/gui/Window.h"

class winProgress : public Window, public ConversionProgress {
public:
    // Construction events.
    void Layout() override;
    void CreateControls() override;
    void _CreateControls0();

    void PushButton1_Action();

    // Sets the bar's maximum, then its value, as given.
    void ChangeProgress(int32_t value, int32_t maximum) override;
    // Sets the status line.
    void ChangeText(const String& text) override;
    // True from the moment Cancel was pressed.
    bool Canceled() override;

    // Window's Close; the conversion thread closes the sheet through it.
    void Close() override { Window::Close(); }

private:
    struct Progress {
        int32_t value, maximum;
    };
    // The changes not yet shown; handedOver while a hand-over to show them is queued.
    struct Pending {
        std::optional<String> text;
        std::optional<Progress> progress;
        bool handedOver = false;
    };
    // Shows the pending changes: at once on the main thread, else by a hand-over.
    void showPending();

    std::mutex pendingMutex_;
    Pending pending_;
    // Set on the main thread, read on the conversion thread.
    std::atomic<bool> didCancel{false};
};
