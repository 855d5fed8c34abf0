#pragma once

#include "multipage/factory/ui/Container.h"

namespace kobu::multipage::factory
{

/** Of its children keeps only the one whose index is the state value of the branch's "ID"
    (0 when the state holds none); with an index out of range it shows nothing and its check
    fails.
*/
class Branch : public Container
{
public:
    static juce::Identifier getStaticId()               { return "Branch"; }

    Branch (Dialog& rootDialog, int width, const juce::var& infoObject);

    void postInit() override;
    juce::Result checkGlobalState (juce::var globalState) override;

    juce::NamedValueSet getDefaultProperties() const override
    {
        return { { "ID", "branchId" } };
    }

    int branchIndex = 0;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Branch)
};

} // namespace kobu::multipage::factory
