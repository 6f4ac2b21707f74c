// The problem report and the donation page.
#include <memory>

#include "platform/core/Exceptions.h"
#include "platform/gui/Dialogs.h"
#include "platform/gui/ShowURL.h"
#include "ui/Window1.h"

// The support address, the payment host and the receiving account are values of
// the build; the donation URL comes ready-encoded from there.
#ifndef ORNITREL_SUPPORT_ADDRESS
#error "ORNITREL_SUPPORT_ADDRESS must be defined by the build"
#endif
#ifndef ORNITREL_DONATION_URL
#error "ORNITREL_DONATION_URL must be defined by the build"
#endif

namespace {

// The two paragraphs of the alert's explanation, joined below with a blank line between them.
const char* const kReportFirst =
    "Ornitrel is donationware, so I can't guarantee that I'll resolve the issue (or even respond). But if "
    "you're having a problem with Ornitrel, it would be appreciated if you report it so I can try to fix it.";
const char* const kReportSecond =
    "It's best to attach the .emlx files that won't convert properly to the email you send, so I can "
    "investigate what exactly is going wrong. Be sure to describe the exact error message you're receiving, "
    "if any.";

}  // namespace

// Shows a modal alert within this window, with an action button and a visible Cancel button.
void Window1::PushButton1_Action() {
    auto alert = std::make_shared<MessageDialog>();
    alert->SetMessage("Reporting a problem in Ornitrel");
    alert->SetExplanation(String(kReportFirst) + EndOfLine + EndOfLine + kReportSecond);
    Deref(alert->ActionButton()).SetCaption("Report a Problem...");
    Deref(alert->CancelButton()).SetCaption("Cancel");
    Deref(alert->CancelButton()).SetVisible(true);

    MessageDialogButtonPtr answer = alert->ShowModalWithin(shared_from_this());
    // Any answer other than Cancel goes on to the mail link.
    if (answer == alert->CancelButton()) return;
    // The address comes from the build's definition, with the mailto: prefix so the system opens a
    // new message to it.
    ShowURL(String("mailto:") + ORNITREL_SUPPORT_ADDRESS);
}

// Opens the build-defined donation link as it stands.
void Window1::PushButton2_Action() { ShowURL(ORNITREL_DONATION_URL); }
