#pragma once

#include "ui/presetbrowser/PresetBrowserChildComponentBase.h"
#include "ui/widgets/NiceLabel.h"

namespace kobu
{

/** An editable label of the preset browser (search field, notes, the modal window's input)
    that takes its background colour and font from the browser's look-and-feel.
*/
class BetterLabel : public NiceLabel,
                    public PresetBrowserChildComponentBase
{
public:
    explicit BetterLabel (PresetBrowser* browser);

    /** Background: the highlight colour at alpha 0x1a; font: the look-and-feel's font. Does
        nothing without a browser.
    */
    void updateLook() override;

private:
    JUCE_DECLARE_NON_COPYABLE (BetterLabel)
};

} // namespace kobu
