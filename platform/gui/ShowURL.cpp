/*
 * Queues each URL to the main thread, where the handler set for tests takes it or, when none is
 * set, the desktop opens it.
 */
#include "platform/gui/ShowURL.h"

#include <QByteArray>
#include <QDesktopServices>
#include <QUrl>
#include <utility>

#include "platform/gui/MainThread.h"

namespace {

std::function<void(const String&)>& handler() {
    static std::function<void(const String&)> h;
    return h;
}

void OpenOnDesktop(const String& url) {
    const QByteArray bytes(url.data(), static_cast<qsizetype>(url.size()));
    // StrictMode refuses a URL that is not validly encoded; an invalid URL is dropped without a
    // report.
    const QUrl u = QUrl::fromEncoded(bytes, QUrl::StrictMode);
    if (u.isValid()) QDesktopServices::openUrl(u);
}

}  // namespace

void ShowURL(const String& url) {
    RunOnMainThread([url] {
        // The handler is read when the queued work runs, not when ShowURL is called, so a handler
        // set in between gets the URL.
        if (const auto h = handler())
            h(url);
        else
            OpenOnDesktop(url);
    });
}

void SetShowURLHandler(std::function<void(const String&)> h) { handler() = std::move(h); }
