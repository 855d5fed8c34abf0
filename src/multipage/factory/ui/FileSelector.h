#pragma once

#include "multipage/factory/ui/BetterFileSelector.h"
#include "multipage/factory/ui/LabelledComponent.h"

namespace kobu::multipage::factory
{

/** A labelled file or folder selector ("Directory", "Wildcard", "SaveFile"); its value is the
    chosen full path. Leaving the page creates a chosen folder that does not exist yet; a
    "Required" selector without an existing choice keeps the page.
*/
class FileSelector : public LabelledComponent
{
public:
    static juce::Identifier getStaticId()               { return "FileSelector"; }

    FileSelector (Dialog& rootDialog, int width, const juce::var& infoObject);
    ~FileSelector() override;

    void postInit() override;
    juce::Result checkGlobalState (juce::var globalState) override;
    juce::NamedValueSet getDefaultProperties() const override;

    BetterFileSelector& getSelector()                   { return getComponent<BetterFileSelector>(); }

    bool isDirectory = false;

private:
    JUCE_DECLARE_WEAK_REFERENCEABLE (FileSelector)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FileSelector)
};

} // namespace kobu::multipage::factory
