#pragma once

#include "multipage/ui/DialogPageBase.h"

namespace kobu::multipage::factory
{

/** A line or block of plain text ("Text"), drawn by the CSS engine; the rules of the
    element's "ID" and "Class" style the text itself.
*/
class SimpleText : public Dialog::PageBase
{
public:
    static juce::Identifier getStaticId()               { return "SimpleText"; }

    SimpleText (Dialog& rootDialog, int width, const juce::var& infoObject);

    void postInit() override;
    juce::Result checkGlobalState (juce::var) override  { return juce::Result::ok(); }

    juce::NamedValueSet getDefaultProperties() const override
    {
        return { { "Text", "### funkyNode" } };
    }

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SimpleText)
};

} // namespace kobu::multipage::factory
