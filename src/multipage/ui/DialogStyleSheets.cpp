#include "multipage/ui/DialogStyleSheets.h"

namespace kobu::multipage
{

namespace dialogStyleSheetTexts
{
    const char* const dark = R"(
body { background: #333333; font-family: Lato; color: #dddddd; }
#header { padding: 16px 8px 24px 24px; background: #262626; gap: 4px; flex-direction: column; display: flex; }
#title { color: #ffffff; font-size: 22px; font-weight: bold; height: 28px; width: 100%; }
#subtitle { color: #aaaaaa; font-size: 14px; height: 20px; width: 100%; }
#total-progress { height: 18px; width: 100%; background: #444444; color: #dddddd; font-size: 12px; }
#content { padding: 20px 24px; }
#footer { padding: 10px 24px; background: #262626; gap: 8px; }
.nav-button { background: #505050; color: #ffffff; border-radius: 3px; height: 30px; width: 96px; font-size: 14px; }
.nav-button:hover { background: #606060; }
.nav-button:disabled { background: #3a3a3a; color: #777777; }
#next { background: #4a6a58; }
p { color: #dddddd; font-size: 15px; }
label { color: #bbbbbb; font-size: 14px; width: 120px; text-align: left; }
input { background: #222222; color: #ffffff; border: 1px solid #555555; height: 28px; flex-grow: 1; font-size: 14px; }
.labelled { gap: 8px; width: 100%; height: auto; }
.error { border: 1px solid #ff5050; }
.help-popup { background: #1e1e1e; border: 1px solid #555555; border-radius: 3px; padding: 10px; display: flex; flex-direction: row; align-items: flex-start; height: auto; }
.help-text { flex-grow: 1; }
.help-close { width: 20px; height: 20px; flex-shrink: 0; }
.spacer { flex-grow: 1; }
.modal-bottom { display: flex; flex-direction: row; gap: 8px; }
.modal-button { background: #505050; color: #ffffff; border-radius: 3px; height: 30px; width: 96px; font-size: 14px; }
.modal-button:hover { background: #606060; }
.help-button { background: #505050; }
.fold-bar { background: #444444; color: #ffffff; height: 28px; width: 100%; }
table { background: #2a2a2a; border: 1px solid #444444; border-radius: 3px; color: #888888; font-size: 14px; }
th { background: #3c3c3c; color: #dddddd; font-size: 13px; font-weight: bold; text-align: left; padding-left: 8px; height: 32px; }
tr:hover { background: rgba(255, 255, 255, 0.06); }
tr:focus { background: rgba(255, 255, 255, 0.12); }
tr:checked { background: #4a6a58; }
td { color: #cccccc; font-size: 14px; text-align: left; padding: 5px 8px; }
td:checked { color: #ffffff; }
)";
}

juce::String DialogStyleSheets::getStyleSheet (const juce::String&)
{
    return dialogStyleSheetTexts::dark;
}

} // namespace kobu::multipage
