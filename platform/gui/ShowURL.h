#pragma once
// Hands a URL to the desktop, which opens it with the user's program for it (the
// mail program for mailto:, the web browser for https:).
#include <functional>

#include "platform/core/Text.h"

// url is taken as it is written, already percent-encoded: nothing is encoded
// again. Gives no result; what the desktop does with the URL is its own affair.
void ShowURL(const String& url);

// Replaces the desktop's side of ShowURL (tests record the URLs instead of
// opening a browser); an empty handler puts the desktop back.
void SetShowURLHandler(std::function<void(const String&)> handler);
