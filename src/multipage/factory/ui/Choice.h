#pragma once

#include "multipage/factory/ui/LabelledComponent.h"
#include "ui/widgets/SubmenuComboBox.h"

namespace kobu::multipage::factory
{

/** A labelled combo box of the "Items" (ids from 1). "ValueMode" says what is stored: the
    entry's text ("Text", the default), its 0-based index ("Index") or its id ("ID"); any other
    mode stores nothing. "EmptyText" shows while nothing is selected, "Custom" turns on the
    combo box's sub-menu markup.
*/
class Choice : public LabelledComponent
{
public:
    static juce::Identifier getStaticId()               { return "Choice"; }

    Choice (Dialog& rootDialog, int width, const juce::var& infoObject);

    void postInit() override;
    juce::Result checkGlobalState (juce::var globalState) override;
    juce::Result loadFromInfo (const juce::var& info) override;
    juce::NamedValueSet getDefaultProperties() const override;

    SubmenuComboBox& getComboBox()                      { return getComponent<SubmenuComboBox>(); }

    /** The mode of a "ValueMode" text: 0 text, 1 index, 2 id, -1 unknown (0 when empty). */
    static int getValueMode (const juce::var& modeValue);

    int valueMode = 0;
    bool useCustomPopup = false;

private:
    void writeSelection();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Choice)
};

} // namespace kobu::multipage::factory
