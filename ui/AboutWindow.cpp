#include "ui/AboutWindow.h"

#include <climits>
#include <optional>

#include "platform/carbon/WindowManager.h"
#include "platform/gui/Canvas.h"
#include "platform/gui/Cast.h"
#include "platform/gui/ControlFactory.h"
#include "platform/gui/Controls.h"
#include "platform/gui/PictureFile.h"
#include "platform/gui/Resources.h"

namespace {

const char* const kAppName = "Ornitrel";
const char* const kAppVersion = "Version 1.0.3";
const char* const kAppCopyright = "Copyright 2007 by Drevanholt\rAll rights reserved.";

// The credits, as mark-up: 21 lines joined by CR.
String CreditsText() {
    const String name = "      Drevanholt";  // indented by six blanks
    const String disclaimer =
        "ORNITREL IS PROVIDED AS IT IS, WITHOUT A WARRANTY OF ANY KIND, EXPRESS OR IMPLIED, "
        "INCLUDING ANY WARRANTY THAT IT IS FIT TO BE SOLD OR FOR A PARTICULAR PURPOSE, OR THAT IT "
        "WORKS WITHOUT FAULTS. YOU USE IT AT YOUR OWN RISK: KEEP A COPY OF YOUR MAIL BEFORE YOU "
        "CONVERT IT, AND CHECK THE MBOX FILE BEFORE YOU RELY ON IT. IN NO EVENT SHALL THE MAKER "
        "BE LIABLE FOR ANY LOSS OF MAIL, OF DATA, OF TIME OR OF PROFIT, NOR FOR ANY OTHER DAMAGE, "
        "DIRECT OR INDIRECT, THAT ARISES FROM THE USE OF THIS PROGRAM OR FROM BEING UNABLE TO USE "
        "IT, EVEN WHEN THE MAKER HAS BEEN TOLD THAT SUCH DAMAGE COULD HAPPEN.";
    // Each entry becomes one line. Every bold, italic and font tag opens and closes within its own
    // entry, so SetCreditsFieldText leaves no style running into the next line.
    return Join(
        {
            "<b>Engineering:</b>",
            name,
            name,
            name,
            "",
            "<b>Artwork:</b>",
            name,
            "",
            "<b>Documentation:</b>",
            name,
            "",
            "<b>Testing:</b>",
            name,
            name,
            name,
            "       ",
            "<b><i>With special thanks to:</i></b>",
            name,
            "",
            "<b>Disclaimer:</b>",
            "<font size=\"10\">" + disclaimer + "</font>",
        },
        "\r");
}

// Cleared when the window is set up: the collapse box among them.
constexpr carbon::WindowAttributes kAttributesCleared = 0x3E8;

// Width 284 matches the credits field, which spans the window from Left 0. Height 326 is the
// credits layout, and SetupWindow sets the height again for either layout.
const PropertyList kWindowDesign = {
    {"Title", "About"},    {"Width", 284},        {"Height", 326},           {"MinWidth", 64},
    {"MinHeight", 64},     {"MaxWidth", 32000},   {"MaxHeight", 32000},      {"Placement", 2},
    {"Frame", 0},          {"Composite", false},  {"HasBackColor", false},   {"BackColor", kWhite},
    {"Visible", true},     {"FullScreen", false}, {"MenuBarVisible", true},  {"CloseButton", true},
    {"Resizeable", false}, {"LiveResize", false}, {"MaximizeButton", false}, {"MinimizeButton", true},
    {"MacProcID", 0},
};

// Left 110 centres the 64-wide canvas in the 284-wide window: (284 - 64) / 2 = 110.
const PropertyList kAppIconCanvas = {
    {"Index", kNoIndex},
    {"Left", 110},
    {"Top", 8},
    {"Width", 64},
    {"Height", 64},
    {"Name", "AppIconCanvas"},
    {"InitialParent", ""},
    {"EraseBackground", true},
    {"AcceptFocus", false},
    {"AcceptTabs", false},
    {"UseFocusRing", true},
    {"Visible", true},
    {"Enabled", true},
    {"AutoDeactivate", true},
    {"HelpTag", ""},
    {"TabPanelIndex", 0},
    {"LockLeft", false},
    {"LockTop", false},
    {"LockRight", false},
    {"LockBottom", false},
    {"TabIndex", 0},
    {"TabStop", true},
};

// The design of a label; only these values differ between the three.
PropertyList labelDesign(const char* name, int32_t top, int32_t height, const char* text, bool bold,
                         bool multiline, int32_t tabIndex) {
    // Left 20 and Width 244 leave 20 on each side of the 284-wide window. Each label's text is set
    // again by SetupWindow before the window is shown.
    return {
        {"Index", kNoIndex},   {"Left", 20},           {"Top", top},
        {"Width", 244},        {"Height", height},     {"Name", name},
        {"InitialParent", ""}, {"Text", text},         {"TextAlign", 1},
        {"TextColor", kBlack}, {"TextFont", "System"}, {"Bold", bold},
        {"Italic", false},     {"Underline", false},   {"Multiline", multiline},
        {"Visible", true},     {"Enabled", true},      {"AutoDeactivate", false},
        {"HelpTag", ""},       {"DataField", ""},      {"DataSource", ""},
        {"TabPanelIndex", 0},  {"LockLeft", false},    {"LockTop", false},
        {"LockRight", false},  {"LockBottom", false},  {"TabIndex", tabIndex},
        {"TabStop", true},
    };
}

const PropertyList kStatAppName = labelDesign("StatAppName", 86, 16, "kAppName", true, false, 1);
const PropertyList kStatAppVersion = labelDesign("StatAppVersion", 112, 12, "kAppVersion", false, false, 2);
const PropertyList kStatAppCopyright =
    labelDesign("StatAppCopyright", 280, 42, "kAppCopyright", false, true, 4);

// Styled lets SetCreditsFieldText set bold, italic and size on ranges of the text. The Text given
// here is replaced whenever SetupWindow shows credits.
const PropertyList kEditAppCredits = {
    {"Index", kNoIndex},
    {"Left", 0},
    {"Top", 132},
    {"Width", 284},
    {"Height", 140},
    {"Name", "EditAppCredits"},
    {"InitialParent", ""},
    {"ReadOnly", true},
    {"Styled", true},
    {"Text", "Plain Text: kAppCredits\rHTML Text: kAppCreditsHTML"},
    {"TextFont", "System"},
    {"Bold", false},
    {"Italic", false},
    {"Underline", false},
    {"TextColor", kBlack},
    {"Multiline", true},
    {"ScrollbarVertical", true},
    {"ScrollbarHorizontal", false},
    {"Border", true},
    {"Alignment", 0},
    {"LimitText", 0},
    {"AcceptTabs", false},
    {"Password", false},
    {"Mask", ""},
    {"Format", ""},
    {"BackColor", kWhite},
    {"UseFocusRing", true},
    {"Visible", true},
    {"Enabled", true},
    {"AutoDeactivate", false},
    {"HelpTag", ""},
    {"DataField", ""},
    {"DataSource", ""},
    {"TabPanelIndex", 0},
    {"LockLeft", true},
    {"LockTop", true},
    {"LockRight", true},
    {"LockBottom", true},
    {"TabIndex", 3},
    {"TabStop", true},
};

}  // namespace

void AboutWindow::Layout() { _SetProperties(kWindowDesign); }

void AboutWindow::CreateControls() { _CreateControls0(); }

void AboutWindow::_CreateControls0() {
    CreateControl<Canvas>(*this, "AppIconCanvas", std::nullopt, kAppIconCanvas,
                          {{"Paint", RuntimeCreateDelegate(this, &AboutWindow::AppIconCanvas_Paint)}});
    CreateControl<StaticText>(*this, "StatAppName", 14.0f, kStatAppName);
    CreateControl<StaticText>(*this, "StatAppVersion", 10.0f, kStatAppVersion);

    SAEditField& credits = CreateControl<SAEditField>(*this, "EditAppCredits", 12.0f, kEditAppCredits);
    // The handler holds the field only weakly, so it does not keep the field alive. Once the field
    // is gone, the lock yields null and the handler returns false.
    std::weak_ptr<RectControl> field = credits.weak_from_this();
    credits._AddMenuHandler("EditSelectAll", [field]() -> bool {
        auto f = std::dynamic_pointer_cast<SAEditField>(field.lock());
        return f && f->_EditSelectAll_Action();
    });

    CreateControl<StaticText>(*this, "StatAppCopyright", 10.0f, kStatAppCopyright);
}

void AboutWindow::AppIconCanvas_Paint(Graphics& g) {
    // Without the picture there is nothing to draw; the canvas stays erased.
    PicturePtr icon = AppIcon();
    if (!icon) return;
    // When the mask resource loads, it is drawn into the mask made from the icon; otherwise that
    // mask is left as Mask(true) made it.
    PicturePtr mask = icon->Mask(true);
    if (PicturePtr maskPicture = AppIconMask())
        mask->Graphics()->DrawPicture(maskPicture, 0, 0, -10000, -10000, 0, 0, -10000, -10000);
    // The whole icon, whatever its size, fills the 64 x 64 square.
    g.DrawPicture(icon, 0, 0, 64, 64, 0, 0, icon->Width(), icon->Height());
}

void AboutWindow::AddMenuHandlers(Window& w) {
    // The delegates are bound to w, and the cast checks at run time that w is an AboutWindow; the
    // handlers themselves are registered on this window.
    auto self = RuntimeCheckCast<class AboutWindow>(w.shared_from_this());
    _AddMenuHandler("FileClose", RuntimeCreateDelegate(self.get(), &AboutWindow::_FileClose_Action));
    _AddMenuHandler("FileCloseWindow",
                    RuntimeCreateDelegate(self.get(), &AboutWindow::_FileCloseWindow_Action));
}

// FileClose and FileCloseWindow do the same thing: both close this window.
bool AboutWindow::_FileClose_Action() {
    Close();
    return false;
}

bool AboutWindow::_FileCloseWindow_Action() {
    Close();
    return false;
}

void AboutWindow::SetCreditsFieldText(const String& text, bool isHTML) {
    ControlAs<SAEditField>("EditAppCredits").SetText(text);
    if (!isHTML) return;

    int32_t savedSize = 0;  // one size only, for the whole text
    // Each pass finds the first remaining tag and deletes it from the field. It then selects
    // everything from where the tag stood to the end and applies the tag's style there, so a later
    // tag overrides it for the text after itself. Every pass removes one tag, so the loop ends
    // once no "<" remains.
    for (;;) {
        SAEditField& field = ControlAs<SAEditField>("EditAppCredits");
        const String t = field.Text();
        // InStr gives a 1-based byte position, or 0 when nothing is found; that is why Left takes
        // p - 1 bytes for the text before the tag.
        const int64_t p = InStr(t, "<");
        if (p == 0) break;
        const int64_t q = InStr(p, t, ">");
        if (q == 0) break;  // the "<" and the rest stay as they are
        const String inner = Mid(t, p + 1, q - p - 1);
        // The tag's name is its first word: for font size="10" the name is font, and the size is
        // the second quote-separated field, 10. A tag with any other name is still deleted but
        // changes no style.
        const String name = NthField(inner, " ", 1);

        // The field counts characters, the text functions bytes.
        const int32_t at = EditField::CharacterCount(Left(t, p - 1));
        // For example, with "Engineering:</b>" left at the start, p is 13 and at is 12 characters.
        // The four characters of "</b>" are cut, and everything from 12 to the end is made not
        // bold.
        field.SetSelStart(at);
        field.SetSelLength(EditField::CharacterCount(Mid(t, p, q - p + 1)));
        field.SetSelText("");
        field.SetSelStart(at);
        field.SetSelLength(EditField::CharacterCount(field.Text()) - at);

        if (StrEqual(name, "b")) {
            field.SetSelBold(true);
        } else if (StrEqual(name, "/b")) {
            field.SetSelBold(false);
        } else if (StrEqual(name, "i")) {
            field.SetSelItalic(true);
        } else if (StrEqual(name, "/i")) {
            field.SetSelItalic(false);
        } else if (StrEqual(name, "font")) {
            const int32_t newSize = CInt32(Val(NthField(inner, "\"", 2)));
            // The size in use before the font tag is kept so that /font can restore it.
            savedSize = CInt32(field.SelTextSize());
            field.SetSelTextSize(static_cast<float>(newSize));
        } else if (StrEqual(name, "/font")) {
            field.SetSelTextSize(static_cast<float>(savedSize));
        }
    }

    // Scroll back to the top and leave no selection, so the field opens at its first line without
    // the last styled range highlighted.
    SAEditField& field = ControlAs<SAEditField>("EditAppCredits");
    field.SetScrollPosition(0);
    field.SetSelStart(-1);
    field.SetSelLength(0);
}

void AboutWindow::Show(bool useCredits) {
    // UseCredits must be set before SetupWindow reads it. The layout is done before Window::Show,
    // so the window first appears at its final size.
    UseCredits = useCredits;
    SetupWindow();
    Window::Show();
}

void AboutWindow::SetupWindow() {
    // The status tells nothing the window needs.
    carbon::ChangeWindowAttributes(Operator_Convert(), carbon::kWindowNoAttributes, kAttributesCleared);

    ControlAs<StaticText>("StatAppName").SetText(kAppName);
    ControlAs<StaticText>("StatAppVersion").SetText(kAppVersion);
    ControlAs<StaticText>("StatAppCopyright").SetText(kAppCopyright);

    if (UseCredits) {
        SetCreditsFieldText(CreditsText(), true);
        ControlAs<StaticText>("StatAppCopyright").SetTop(280);
        ControlAs<SAEditField>("EditAppCredits").SetVisible(true);
        SetHeight(326);
    } else {
        ControlAs<SAEditField>("EditAppCredits").SetVisible(false);
        ControlAs<StaticText>("StatAppCopyright").SetTop(132);
        SetHeight(178);
    }
}

bool SAEditField::_EditSelectAll_Action() {
    SetSelStart(0);
    SetSelLength(CharacterCount(Text()));
    return false;
}

// The first call creates, constructs and registers the window under this key. Later calls return
// the registered window, checked at run time to be an AboutWindow.
std::shared_ptr<class AboutWindow> AboutWindow() {
    std::shared_ptr<Window> w = _GetImplicitWindow("AboutWindow.AboutWindow");
    if (!w) {
        auto created = std::make_shared<class AboutWindow>();
        created->Constructor();
        _RegisterImplicitWindow("AboutWindow.AboutWindow", created);
        w = created;
    }
    return RuntimeCheckCast<class AboutWindow>(w);
}

namespace {

// The picture file of that name in the resources folder. Our pictures keep the
// Mac names but are PNG files (drawn for this program, 128 x 128); the mask is
// black where the icon shows and white where it does not.
PicturePtr loadResourcePicture(const char* name) {
    FolderItemPtr resources = _GetApplicationBundleResources();
    // Without a resources folder there is no picture, and the icon canvas then draws nothing.
    if (!resources) return nullptr;
    return OpenAsPicture(Deref(resources->Child(name)));
}

}  // namespace

PicturePtr AppIcon() {
    // A failed load leaves pic null, so the next call tries again. A loaded picture is kept for
    // the rest of the run.
    static PicturePtr pic;
    if (!pic) pic = loadResourcePicture("AppIcon.pct");
    return pic;
}

PicturePtr AppIconMask() {
    static PicturePtr pic;
    if (!pic) pic = loadResourcePicture("AppIconMask.pct");
    return pic;
}
