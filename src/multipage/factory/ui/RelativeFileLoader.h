#pragma once

#include "multipage/factory/ui/ImmediateAction.h"

namespace kobu::multipage::factory
{

/** Makes the path of a file or folder below a system location ("SpecialLocation") the
    element's value, unless it already has one. "RelativePath" names it below the location
    and may not climb out of it; "Required" demands that it exists.
*/
class RelativeFileLoader : public ImmediateAction
{
public:
    static juce::Identifier getStaticId()               { return "RelativeFileLoader"; }

    RelativeFileLoader (Dialog& rootDialog, int width, const juce::var& infoObject);

    juce::String getDescription() const override        { return "FileLoader"; }
    bool usesStateAsCondition() const override          { return false; }
    juce::Result onAction() override;

    /** The location texts in their order. */
    static juce::StringArray getLocationNames();

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (RelativeFileLoader)
};

} // namespace kobu::multipage::factory
