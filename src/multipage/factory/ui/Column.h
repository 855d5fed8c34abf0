#pragma once

#include "multipage/factory/ui/Container.h"

namespace kobu::multipage::factory
{

/** Children side by side in one row. */
class Column : public Container
{
public:
    static juce::Identifier getStaticId()               { return "Column"; }

    Column (Dialog& rootDialog, int width, const juce::var& infoObject);

    juce::NamedValueSet getDefaultProperties() const override
    {
        return { { "ID", "columnId" } };
    }

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Column)
};

} // namespace kobu::multipage::factory
