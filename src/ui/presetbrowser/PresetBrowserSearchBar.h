#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "ui/presetbrowser/BetterLabel.h"
#include "ui/presetbrowser/PresetBrowserChildComponentBase.h"

#include <memory>

namespace kobu
{

/** The search field of the preset browser: a label into which the user types, with room for
    the magnifier on its left. The browser and the preset column listen to the label.
*/
class PresetBrowserSearchBar : public juce::Component,
                               public PresetBrowserChildComponentBase
{
public:
    explicit PresetBrowserSearchBar (PresetBrowser* browser);

    void paint (juce::Graphics& g) override;

    /** The field takes all but the 24 pixels on the left. */
    void resized() override;

    void updateLook() override                                      {}

    BetterLabel& getLabel() noexcept                                { return *inputLabel; }

private:
    std::unique_ptr<BetterLabel> inputLabel;

    JUCE_DECLARE_NON_COPYABLE (PresetBrowserSearchBar)
};

} // namespace kobu
