/*
 * Assembles the style sheet text of a dialog by appending blocks of CSS to one string. The base
 * sheet comes first, then the rules of the chosen theme, then the blocks for popup menus, tables,
 * errors, progress bars, fold bars and tags, and last the caller's own style. That order carries
 * the design: in CSS a later rule beats an earlier one of equal specificity, so each layer can
 * correct the ones before it. Icons are drawn as paths and embedded as text, which is why the
 * sheets that hold one are built by functions while the others are plain literals. Built sheets
 * are kept in function statics and shared by later calls.
 */
#include "scripting/components/ui/ScriptDialogStyleSheets.h"

#include <juce_graphics/juce_graphics.h>

namespace kobu
{

namespace scriptDialogSheets
{
    /** A path as a style sheet reads it from a value: its stream as Base64 text. */
    juce::String encode (const juce::Path& p)
    {
        // The text is JUCE's own Base64 form, the byte count, a dot and then the data, so it must
        // be read back with MemoryBlock::fromBase64Encoding() and not with a standard decoder. It
        // holds only letters, digits, '.' and '+', so it can stand unquoted in a declaration
        // without ending it early.
        juce::MemoryOutputStream out;
        // The stream also records the path's winding rule, which the warning sign depends on.
        p.writePathToStream (out);
        return out.getMemoryBlock().toBase64Encoding();
    }

    /** A small triangle that points down: the arrow of choices, fold bars and submenus. */
    juce::String createTriangleIcon()
    {
        juce::Path p;
        p.addTriangle (0.0f, 0.0f, 10.0f, 0.0f, 5.0f, 6.0f);
        return encode (p);
    }

    /** A warning sign: a triangle with an exclamation mark cut out of it. */
    juce::String createWarningIcon()
    {
        juce::Path p;
        p.addTriangle (10.0f, 0.0f, 20.0f, 18.0f, 0.0f, 18.0f);
        p.addRoundedRectangle (9.0f, 5.5f, 2.0f, 7.0f, 1.0f);
        p.addEllipse (9.0f, 14.0f, 2.0f, 2.0f);
        // Even-odd filling makes the cut-out: the bar (y 5.5 to 12.5) and the dot (y 14 to 16) lie
        // inside the triangle, so their areas are covered twice and stay empty. With non-zero
        // winding, a shape whose outline runs the same way round as the triangle would simply
        // merge into it.
        p.setUsingNonZeroWinding (false);
        return encode (p);
    }

    /** The notch of a help popup that points up at the element it explains. */
    juce::String createPointerIcon()
    {
        // 16 by 8 units, the same proportions as the 16px by 8px box of .help-popup::before that
        // shows it.
        juce::Path p;
        p.addTriangle (0.0f, 8.0f, 8.0f, 0.0f, 16.0f, 8.0f);
        return encode (p);
    }

    // The rules under every theme. They read --Font, --FontSize, --textColour and
    // --headlineColour, which none of the sheets here sets, so these variables have to be supplied
    // from outside. --global-padding does have a default here, 10px, which the dark and modal
    // sheets raise to 30px.
    juce::String createBase()
    {
        juce::String s;
        // The icon is declared on * so that select::after and .fold-bar::before can use it through
        // var(--triangle-icon) without each embedding the path again.
        s << "* { font-family: var(--Font); font-size: var(--FontSize); opacity: 1.0; color: #dddddd; color: var(--textColour);"
             " --triangle-icon: " << createTriangleIcon() << "; }\n"
          << R"(*:disabled { opacity: 0.5; }
body { --global-padding: 10px; }
div { gap: 5px; }
label { text-align: left; min-width: 70px; }
h1 { font-size: 1.8rem; }
h2 { font-size: 1.8rem; }
h3 { font-size: 1.8rem; }
h4 { font-size: 1.8rem; }
#content { background: transparent; }
#title { font-size: 1.5em; font-weight: 500; color: var(--headlineColour); }
::selection { background-color: var(--headlineColour); color: black; }
)";
        return s;
    }

    // The rules that the dark theme and the modal popup share.
    const char* const darkControls = R"(
button { background: #444444; border: 1px solid #555555; border-radius: 3px; padding: 10px 20px; }
button:hover { background: #555555; transition: background 0.1s; }
button:active { transform: translateY(1px); }
input { height: 40px; background: #999999; color: #111111; }
input:focus { border: 1px solid; border-color: var(--headlineColour); }
select { height: 40px; background: #999999; color: #111111; }
select:focus { border: 1px solid; border-color: var(--headlineColour); }
select::after { content: ''; width: 32px; margin: 17px 17px 10px 10px; background: #111111; background-image: var(--triangle-icon); }
.toggle-button { background: transparent; border: 0px; border-radius: 0px; padding: 0px; padding-left: 10px; height: 32px; text-align: left; }
.toggle-button:hover { background: transparent; }
.toggle-button::before { content: ''; width: 32px; height: 32px; background: #222222; border: 1px solid #666666; border-radius: 3px; }
.toggle-button::after { content: ''; position: absolute; left: 0px; top: 0px; width: 32px; height: 32px; margin: 8px; border-radius: 2px; background: transparent; }
.toggle-button:checked::after { background: #cccccc; }
.no-label { color: white; width: 100%; }
)";

    // Serves Bright as well as Dark, so a change of layout here shows in both. Header and content
    // take their padding from the --global-padding that the body rule sets.
    const char* const dark = R"(
body { background: #333333; --global-padding: 30px; }
#header { background: #282828; display: flex; flex-direction: column; align-items: flex-start; box-shadow: inset 0px 0px 5px rgba(0, 0, 0, 0.3); padding: var(--global-padding); }
#content { padding: var(--global-padding); border-top: 1px solid #444444; }
#title { font-size: 2.0em; font-weight: 500; color: var(--headlineColour); }
#footer { background: #222222; gap: 5px; box-shadow: inset 0px 0px 5px rgba(0, 0, 0, 0.3); }
)";

    // Must come after the base, whose body and #title rules it shares a sheet with; the controls
    // are not styled here but follow in darkControls.
    const char* const modal = R"(
body { background: #333333; --global-padding: 30px; }
#header { background: #282828; display: flex; flex-direction: column; align-items: center; box-shadow: inset 0px 0px 5px rgba(0, 0, 0, 0.3); padding: 20px; margin: 1px; }
#subtitle { display: none; }
#content { padding: var(--global-padding); border-top: 1px solid #444444; }
#footer { background: #222222; flex-direction: row; gap: 5px; padding: 20px; margin: 1px; box-shadow: inset 0px 0px 5px rgba(0, 0, 0, 0.3); }
)";

    // In the modal popup the box of a toggle button sits at its right edge.
    const char* const modalToggle = R"(
.toggle-button { width: 32px; padding: 0px; }
.toggle-button::before { position: absolute; right: 0px; }
.toggle-button::after { right: 0px; }
)";

    // This sheet is used without darkControls, so it styles inputs, selects and toggles itself.
    // The toggle is a sliding switch: the 29px knob sits at 3px when off and at 13px when on,
    // ending at 13 + 29 = 42, which leaves the same 3px of the 45px track. Vertically 3 + 18 + 3
    // fills the height of 24px. Change these numbers together.
    const char* const propertyEditor = R"(
body { font-size: 14px; }
#header { display: none; }
#footer { display: none; }
#content { padding: 5px; background: #222222; }
input { background: #999999; color: #111111; }
input:focus { border: 1px solid; border-color: var(--headlineColour); }
select { background: #999999; color: #111111; }
select:focus { border: 1px solid; border-color: var(--headlineColour); }
select::after { content: ''; width: 32px; margin: calc(50% - 3px) calc(50% - 3px) 10px 10px; background: #111111; background-image: var(--triangle-icon); }
.toggle-button { background: transparent; border: 0px; padding: 0px; padding-left: 10px; height: 24px; text-align: left; }
.toggle-button::before { content: ''; width: 45px; height: 24px; border: 1px solid #999999; border-radius: 50%; background: #222222; transition: background-color 0.2s; }
.toggle-button:checked::before { background-color: var(--headlineColour); }
.toggle-button::after { content: ''; position: absolute; left: 3px; top: 3px; width: 29px; height: 18px; border-radius: 50%; background: #cccccc; transition: left 0.2s; }
.toggle-button:checked::after { left: 13px; }
)";

    // Also used without darkControls. Its * rule has the same specificity as the one in the base
    // and replaces that text colour only because it comes later.
    const char* const raw = R"(
* { color: black; }
#content { background: transparent; }
#header { display: none; }
#footer { display: none; }
body { background: white; }
)";

    // A popup menu is no element below the body: its items declare the arrow themselves.
    juce::String createPopupMenu()
    {
        juce::String s;
        // The literal breaks off inside the --triangle-icon declaration and the next one closes
        // it, so the icon text must stay between them. The ::after box has no width except in the
        // :root state, where 24px are reserved and rotate(270deg) turns the downward triangle to
        // the right.
        s << R"(
.popup { background: linear-gradient(to bottom, #222222, #161616); border: 1px solid #444444; }
.popup-item { font-size: 14px; font-family: Lato; color: #dddddd; text-align: left; padding: 3px 15px; --triangle-icon: )"
          << createTriangleIcon() << R"(; }
.popup-item:hover { background: rgba(255, 255, 255, 0.05); }
.popup-item:active { color: white; font-weight: 500; }
.popup-item:disabled { color: #555555; }
.popup-item:focus { font-weight: 500; }
.popup-item::after { content: ''; width: 0px; }
.popup-item::after:root { width: 24px; margin: calc(50% - 5px) calc(50% - 5px) 9px 5px; background: #dddddd; background-image: var(--triangle-icon); transform: rotate(270deg); }
hr { border: 1px solid #555555; }
)";
        return s;
    }

    // The :focus and :checked rows follow :hover on purpose: all three are equally specific, so a
    // selected row keeps #414141 while the mouse is over it.
    const char* const table = R"(
th { background: linear-gradient(to bottom, #282828, #242424); font-size: 1.2em; font-weight: 500; }
th:first-child { border-top-left-radius: 8px; }
th:last-child { border-top-right-radius: 8px; }
tr:hover { background: #383838; }
tr:focus { background: #414141; }
tr:checked { background: #414141; }
td { color: #cccccc; border-right: 1px solid #282828; border-bottom: 1px solid #282828; }
td:checked { color: white; font-weight: 500; }
)";

    juce::String createErrorAndHelp()
    {
        juce::String s;
        // The right padding of .error keeps its content clear of the icon: 8px offset + 20px icon
        // + 8px gap = 36px. An order of 1000 moves the help and retry buttons behind siblings with
        // a lower order in a flex row.
        s << R"(
.error { border: 1px solid #ee4444; border-radius: 4px; background: rgba(255, 0, 0, 0.05); padding-right: 36px; }
.error::after { content: ''; position: absolute; right: 8px; top: 8px; width: 20px; height: 20px; background: #ee4444; background-image: )"
          << createWarningIcon() << R"(; }
.help-button { width: 24px; height: 20px; background: #999999; order: 1000; }
.help-button:hover { background: #aaaaaa; }
.help-button:checked { background: #bbbbbb; }
.retry-button { width: 24px; height: 20px; background: #999999; order: 1000; }
.retry-button:hover { background: #aaaaaa; }
.retry-button:checked { background: #bbbbbb; }
.stop-button { width: 24px; height: 24px; }
.help-popup { background: #161616; border: 1px solid #353535; border-radius: 5px; margin-top: 8px; padding: 10px; padding-top: 4px; padding-right: 8px; display: flex; flex-direction: row; align-items: flex-start; }
.help-popup::before { content: ''; position: absolute; left: calc(50% - 8px); top: 1px; width: 16px; height: 8px; background: #353535; background-image: )"
          << createPointerIcon() << R"(; }
.help-text { max-height: 300px; }
.help-close { width: 18px; height: 18px; flex-shrink: 0; }
.modal-bg { background: rgba(25, 25, 25, 0.8); }
.modal-popup { border: 1px solid #555555; border-radius: 3px; }
)";
        return s;
    }

    const char* const progress = R"(
progress { height: 36px; background: #444444; border-radius: 50%; border: 1px solid #999999; color: white; font-size: 14px; }
progress::before { content: ''; width: var(--progress); background: #777777; border-radius: 50%; }
#total-progress { width: 100%; height: 24px; margin: 10px 0px; background: #181818; color: transparent; border: 0px; border-radius: 0px; }
#total-progress::before { content: ''; top: 1px; height: 2px; width: var(--progress); background: #dddddd; border-radius: 0px; }
)";

    // The hover rule repeats the normal background because button:hover is more specific than
    // .fold-bar alone and would otherwise recolour a bar that is a button. In the checked state
    // all four corners are round and the arrow turns by -90 degrees, from down to right.
    const char* const foldBar = R"(
.fold-bar { width: 100%; height: 34px; background: #202020; border: 0px; border-top-left-radius: 5px; border-top-right-radius: 5px; border-bottom-left-radius: 0px; border-bottom-right-radius: 0px; color: #cccccc; text-align: left; padding: 0px; }
.fold-bar:hover { background: #202020; }
.fold-bar:checked { border-radius: 5px; }
.fold-bar::before { content: ''; width: 34px; margin: 14px 14px 12px 12px; background: #555555; background-image: var(--triangle-icon); transform: rotate(0deg); transition: transform 0.2s; }
.fold-bar:checked::before { transform: rotate(-90deg); }
.fold-bar::after { display: none; }
)";

    // The unchecked state sets no background, so a tag that is a button keeps the one from the
    // theme's button rule.
    const char* const tagButton = R"(
.tag-button { color: #bbbbbb; font-size: 0.95em; padding: 5px 10px; border-radius: 50%; border: 1px solid #666666; }
.tag-button:checked { background: #bbbbbb; color: #222222; }
.tag-list { gap: 0px; }
)";

    // Only corrections to the dark sheets, so it works solely on top of them: whatever is not
    // named here keeps its dark value. The * rule recolours text that has no more specific colour;
    // inputs, for instance, stay at #111111.
    const char* const bright = R"(
* { color: #333333; }
body { background: #cccccf; }
#header { background: #aaaaaa; }
#footer { background: #aaaaaa; }
#content { padding: 30px 100px; }
button { background: #bbbbbb; border: 1px solid #999999; }
button:hover { background: #cccccc; }
.nav-button { background: #bbbbbb; }
.nav-button:hover { background: #eeeeee; }
.toggle-button { background: transparent; border: 0px; }
.toggle-button:hover { background: transparent; }
.toggle-button::before { background: #dddddd; border: 1px solid #999999; }
.toggle-button:checked::after { background: #333333; }
.popup { background: #dddddd; }
.popup-item { color: #333333; }
.tag-button { color: #333333; }
.tag-button:checked { background: #333333; color: #dddddd; }
progress { background: #dddddd; border: 1px solid #999999; color: #333333; }
progress::before { background: #aaaaaa; }
#total-progress { background: #999999; }
#total-progress::before { background: #333333; }
.fold-bar { background: #aaaaaa; color: #333333; }
.fold-bar:hover { background: #aaaaaa; }
.modal-bg { background: rgba(200, 200, 200, 0.8); }
.modal-popup { background: #aaaaaa; }
)";
} // namespace scriptDialogSheets

// These names are the keys that getCode() accepts. A name added here without a branch there is
// treated like "Dark".
const juce::StringArray& ScriptDialogStyleSheets::getNames()
{
    static const juce::StringArray names { "None", "Property Editor", "RawHTML", "Dark", "Bright", "ModalPopup" };
    return names;
}

const juce::String& ScriptDialogStyleSheets::getBaseSheet()
{
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid; C++ makes this initialisation happen once even if threads race for it.
    static const juce::String base (scriptDialogSheets::createBase());
    return base;
}

// The complete sheet for a theme name, followed by the caller's style.
juce::String ScriptDialogStyleSheets::getCode (const juce::String& name, const juce::String& style)
{
    namespace S = scriptDialogSheets;

    // The comparison is case-sensitive: "dark" yields an empty string, and the caller's style is
    // dropped with it.
    if (! getNames().contains (name))
        return {};

    // A copy, so the appending below leaves the shared base sheet unchanged.
    juce::String code (getBaseSheet());

    // "None" skips all of this and yields just the base and the caller's style.
    if (name != "None")
    {
        // In the modal popup modalToggle must follow darkControls, since it resets the width and
        // the left padding that .toggle-button has there. The last branch takes both "Dark" and
        // "Bright".
        if (name == "Property Editor")  code << S::propertyEditor;
        else if (name == "RawHTML")     code << S::raw;
        else if (name == "ModalPopup")  code << S::modal << S::darkControls << S::modalToggle;
        else                            code << S::dark << S::darkControls;

        static const juce::String popupMenu (S::createPopupMenu()), errorAndHelp (S::createErrorAndHelp());

        code << popupMenu << S::table << errorAndHelp << S::progress << S::foldBar << S::tagButton;

        // Has to come after the shared blocks too, because it recolours popups, tags, progress
        // bars and fold bars that they define.
        if (name == "Bright")
            code << S::bright;
    }

    // Last, so that the caller's rules win over equally specific ones above; the line break keeps
    // the two texts apart.
    return code + "\n" + style;
}

} // namespace kobu
