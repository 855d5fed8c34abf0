#include "scripting/components/ui/ScriptDialogStyleSheets.h"

namespace kobu
{

namespace scriptDialogSheets
{
    const char* const base = R"(
* { font-family: var(--Font); font-size: var(--FontSize); opacity: 1.0; color: #dddddd; color: var(--textColour); }
*:disabled { opacity: 0.5; }
body { --global-padding: 10px; }
div { gap: 5px; }
label { text-align: left; min-width: 70px; }
h1 { font-size: 1.8rem; }
h2 { font-size: 1.8rem; }
h3 { font-size: 1.8rem; }
h4 { font-size: 1.8rem; }
#content { background: transparent; }
#title { font-size: 1.5em; font-weight: 500; color: var(--headlineColour); }
::selection { background: var(--headlineColour); color: black; }
)";

    const char* const dark = R"(
body { background: #333333; --global-padding: 30px; }
#header { background: #282828; flex-direction: column; align-items: flex-start; box-shadow: inset 0px 0px 5px rgba(0, 0, 0, 0.3); padding: var(--global-padding); }
#content { padding: var(--global-padding); border-top: 1px solid #444444; }
#title { font-size: 2.0em; font-weight: 500; color: var(--headlineColour); }
#footer { background: #222222; gap: 5px; box-shadow: inset 0px 0px 5px rgba(0, 0, 0, 0.3); }
button { background: #444444; border: 1px solid #555555; border-radius: 3px; padding: 10px 20px; }
button:hover { background: #555555; transition: background 0.1s; }
button:active { transform: translateY(1px); }
input { height: 40px; background: #999999; color: #111111; }
input:focus { border: 1px solid var(--headlineColour); }
select { height: 40px; background: #999999; color: #111111; }
select:focus { border: 1px solid var(--headlineColour); }
.toggle-button { width: 32px; height: 32px; }
.no-label { color: white; width: 100%; }
)";

    const char* const modal = R"(
body { background: #333333; --global-padding: 30px; }
#header { background: #282828; padding: 20px; margin: 1px; align-items: center; }
#subtitle { display: none; }
#content { padding: var(--global-padding); border-top: 1px solid #444444; }
#footer { background: #222222; flex-direction: row; padding: 20px; margin: 1px; }
button { background: #444444; border: 1px solid #555555; border-radius: 3px; padding: 10px 20px; }
button:hover { background: #555555; transition: background 0.1s; }
input { height: 40px; background: #999999; color: #111111; }
select { height: 40px; background: #999999; color: #111111; }
.toggle-button { width: 32px; }
)";

    const char* const propertyEditor = R"(
body { font-size: 14px; }
#header { display: none; }
#footer { display: none; }
#content { padding: 5px; background: #222222; }
input { background: #999999; color: #111111; }
select { background: #999999; color: #111111; }
.toggle-button { width: 45px; }
.toggle-button:checked { background: var(--headlineColour); }
)";

    const char* const raw = R"(
* { color: black; }
#content { background: transparent; }
#header { display: none; }
#footer { display: none; }
body { background: white; }
)";

    const char* const popupMenu = R"(
.popup { background: linear-gradient(to bottom, #222222, #161616); border: 1px solid #444444; }
.popup-item { font-size: 14px; font-family: Lato; color: #dddddd; text-align: left; padding: 3px 15px; }
.popup-item:hover { background: rgba(255, 255, 255, 0.05); }
.popup-item:active { color: white; font-weight: 500; }
.popup-item:disabled { color: #555555; }
.popup-item:focus { font-weight: 500; }
hr { border: 1px solid #555555; }
)";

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

    const char* const errorAndHelp = R"(
.error { border: 1px solid #ee4444; border-radius: 4px; background: rgba(255, 0, 0, 0.05); }
.help-button { width: 24px; height: 20px; background: #999999; order: 1000; }
.help-button:hover { background: #aaaaaa; }
.help-button:checked { background: #bbbbbb; }
.retry-button { width: 24px; height: 20px; background: #999999; order: 1000; }
.stop-button { width: 24px; height: 24px; }
.help-popup { background: #161616; border: 1px solid #353535; border-radius: 5px; }
.help-text { max-height: 300px; }
.help-close { width: 18px; height: 18px; }
.modal-bg { background: rgba(25, 25, 25, 0.8); }
.modal-popup { border: 1px solid #555555; border-radius: 3px; }
)";

    const char* const progress = R"(
progress { height: 36px; background: #444444; border-radius: 50%; border: 1px solid #999999; color: white; font-size: 14px; }
#total-progress { height: 24px; background: #181818; }
)";

    const char* const foldBar = R"(
.fold-bar { height: 34px; background: #202020; border-top-left-radius: 5px; border-top-right-radius: 5px; color: #cccccc; }
.fold-bar:checked { border-radius: 5px; }
)";

    const char* const tagButton = R"(
.tag-button { color: #bbbbbb; font-size: 0.95em; padding: 5px 10px; border-radius: 50%; border: 1px solid #666666; }
.tag-button:checked { background: #bbbbbb; color: #222222; }
.tag-list { gap: 0px; }
)";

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
.popup { background: #dddddd; }
.tag-button { color: #333333; }
progress { background: #dddddd; }
.modal-bg { background: rgba(200, 200, 200, 0.8); }
.modal-popup { background: #aaaaaa; }
)";
} // namespace scriptDialogSheets

const juce::StringArray& ScriptDialogStyleSheets::getNames()
{
    static const juce::StringArray names { "None", "Property Editor", "RawHTML", "Dark", "Bright", "ModalPopup" };
    return names;
}

const char* ScriptDialogStyleSheets::getBaseSheet()
{
    return scriptDialogSheets::base;
}

juce::String ScriptDialogStyleSheets::getCode (const juce::String& name, const juce::String& style)
{
    namespace S = scriptDialogSheets;

    if (! getNames().contains (name))
        return {};

    juce::String code (S::base);

    if (name != "None")
    {
        if (name == "Property Editor")  code << S::propertyEditor;
        else if (name == "RawHTML")     code << S::raw;
        else if (name == "ModalPopup")  code << S::modal;
        else                            code << S::dark;

        for (auto* sheet : { S::popupMenu, S::table, S::errorAndHelp, S::progress, S::foldBar, S::tagButton })
            code << sheet;

        if (name == "Bright")
            code << S::bright;
    }

    return code + "\n" + style;
}

} // namespace kobu
