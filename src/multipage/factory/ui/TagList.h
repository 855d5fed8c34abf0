#pragma once

#include "multipage/ui/DialogPageBase.h"

namespace kobu::multipage::factory
{

/** A set of words ("Items") as toggle buttons in wrapping rows; the value is the array of the
    texts of the buttons that are on, in item order.
*/
class TagList : public Dialog::PageBase,
                private juce::Button::Listener
{
public:
    static juce::Identifier getStaticId()               { return "TagList"; }

    TagList (Dialog& rootDialog, int width, const juce::var& infoObject);
    ~TagList() override;

    void postInit() override;
    juce::Result checkGlobalState (juce::var) override  { return juce::Result::ok(); }

    juce::NamedValueSet getDefaultProperties() const override
    {
        return { { "Text", "### funkyNode" } };
    }

    juce::OwnedArray<juce::TextButton> buttons;

private:
    void buttonClicked (juce::Button*) override;
    void deleteButtons();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TagList)
};

} // namespace kobu::multipage::factory
