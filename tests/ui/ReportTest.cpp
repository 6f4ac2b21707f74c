// The problem report and the donation page: the alert answered as a person
// would, and the URLs handed to the desktop recorded instead of opened.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <algorithm>
#include <string>
#include <vector>

#include "UiTestSupport.h"
#include "platform/gui/Controls.h"
#include "platform/gui/Runtime.h"
#include "platform/gui/ShowURL.h"
#include "ui/Window1.h"

using uitest::Answers;

namespace {

// Both paragraphs are held word for word, so any change to the alert's wording fails
// TheAlertSaysWhatToSend.
const std::string kFirst =
    "Ornitrel is donationware, so I can't guarantee that I'll resolve the issue (or even respond). But if "
    "you're having a problem with Ornitrel, it would be appreciated if you report it so I can try to fix it.";
const std::string kSecond =
    "It's best to attach the .emlx files that won't convert properly to the email you send, so I can "
    "investigate what exactly is going wrong. Be sure to describe the exact error message you're receiving, "
    "if any.";

// Percent-encodes everything but letters and digits, with lower-case hex.
std::string Encoded(const std::string& s) {
    // Each byte outside A–Z, a–z and 0–9 becomes '%' followed by its high and low nibble in
    // lower-case hex. For example, '-' (0x2d) becomes "%2d", as in "bn=PP%2dDonationsBF".
    // Iterating as unsigned char keeps bytes of 0x80 and above from sign-extending before the
    // shift.
    static const char hex[] = "0123456789abcdef";
    std::string out;
    for (unsigned char c : s) {
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

// Empty pieces are kept. "a&&b" gives {"a","","b"}, a trailing separator gives a final "", and ""
// gives {""}. So a stray or doubled '&' in the URL makes the pair list differ from the expected
// one.
std::vector<std::string> SplitOn(const std::string& s, char sep) {
    std::vector<std::string> out;
    size_t start = 0;
    for (size_t at; (at = s.find(sep, start)) != std::string::npos; start = at + 1)
        out.push_back(s.substr(start, at - start));
    out.push_back(s.substr(start));
    return out;
}

class ReportTest : public ::testing::Test {
protected:
    // The URL handler is installed before the window is built, so every URL from a press lands in
    // opened rather than on the desktop.
    void SetUp() override {
        _RuntimeResetForTesting();
        SetShowURLHandler([this](const String& url) { opened.push_back(url); });
        win = Window1();
    }
    // The handler captures this, so it is cleared here rather than left pointing at a destroyed
    // fixture.
    void TearDown() override { SetShowURLHandler({}); }

    // The click goes through the real button widget, so the window's own press handling runs. A
    // failed ASSERT_NE only returns from Press, not from the calling test.
    void Press(const char* button) {
        auto* b = qobject_cast<QAbstractButton*>(win->ControlAs<PushButton>(button).Widget());
        ASSERT_NE(b, nullptr);
        b->click();
    }

    std::shared_ptr<class Window1> win;
    std::vector<std::string> opened;
};

TEST_F(ReportTest, TheAlertSaysWhatToSend) {
    Answers answers;
    answers.Alert("Cancel");
    Press("PushButton1");
    ASSERT_TRUE(answers.AllAnswered());
    // gtest evaluates the streamed message only on failure, so front() is reached only when
    // unexpected is non-empty.
    EXPECT_TRUE(answers.unexpected.empty()) << answers.unexpected.front();
    ASSERT_EQ(answers.alerts.size(), 1u);
    const auto& a = answers.alerts[0];
    EXPECT_EQ(a.message, "Reporting a problem in Ornitrel");
    EXPECT_TRUE(a.messageBold);
    // One empty line between the paragraphs, no line end around them.
    EXPECT_EQ(a.explanation, kFirst + "\n\n" + kSecond);
    EXPECT_EQ(std::count(a.explanation.begin(), a.explanation.end(), '\n'), 2);
    EXPECT_EQ(a.explanation.find('\r'), std::string::npos);
    ASSERT_EQ(a.buttons.size(), 2u);
    EXPECT_NE(std::find(a.buttons.begin(), a.buttons.end(), "Report a Problem..."), a.buttons.end());
    EXPECT_NE(std::find(a.buttons.begin(), a.buttons.end(), "Cancel"), a.buttons.end());
    EXPECT_EQ(a.defaultButton, "Report a Problem...");
    EXPECT_TRUE(a.modalForParentOnly);
    EXPECT_EQ(a.parent, win->FrameWidget());
}

TEST_F(ReportTest, CancelOpensNothingAndTheReportOpensOnlyTheMailLink) {
    Answers answers;
    // Answers are consumed in order: the first press meets "Cancel", the second meets "Report a
    // Problem...".
    answers.Alert("Cancel").Alert("Report a Problem...");
    Press("PushButton1");
    EXPECT_TRUE(opened.empty());
    Press("PushButton1");
    ASSERT_TRUE(answers.AllAnswered());
    EXPECT_TRUE(answers.unexpected.empty()) << answers.unexpected.front();
    // Two presses, two alerts, one after the other.
    EXPECT_EQ(answers.alerts.size(), 2u);

    ASSERT_EQ(opened, std::vector<std::string>{"mailto:" + std::string(ORNITREL_SUPPORT_ADDRESS)});
    // No '?' means nothing such as a subject or body is appended to the mail link.
    EXPECT_EQ(opened[0].find('?'), std::string::npos);
}

TEST_F(ReportTest, TheDonationPageIsOneFixedURL) {
    Press("PushButton2");
    Press("PushButton2");
    ASSERT_EQ(opened.size(), 2u);
    EXPECT_EQ(opened[0], opened[1]);

    const std::string prefix = "https://" + std::string(ORNITREL_DONATION_HOST) + "/cgi-bin/webscr?";
    // compare returns 0 only when opened[0] starts with the whole prefix. The rest is then split
    // into name=value pairs whose order must match exactly.
    ASSERT_EQ(opened[0].compare(0, prefix.size(), prefix), 0) << opened[0];
    const std::vector<std::string> pairs = SplitOn(opened[0].substr(prefix.size()), '&');
    const std::vector<std::string> expected = {
        "cmd=_xclick",
        "business=" + Encoded(ORNITREL_DONATION_ACCOUNT),
        "item_name=Ornitrel%20Donation",
        "no_shipping=0",
        "no_note=1",
        "tax=0",
        "currency_code=USD",
        "lc=US",
        "bn=PP%2dDonationsBF",
        "charset=UTF%2d8",
    };
    EXPECT_EQ(pairs, expected);
    // The account's at sign and dots, as the payment service reads them.
    const std::string business = pairs.size() > 1 ? pairs[1] : "";
    EXPECT_EQ(business.find('@'), std::string::npos);
    EXPECT_EQ(business.find('.'), std::string::npos);
    EXPECT_NE(business.find("%40"), std::string::npos);
}

}  // namespace
