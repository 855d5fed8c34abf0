#pragma once

#include "nodegraph/ui/simple_visualiser.h"

namespace vantra::fx
{

/** The display of the sample-and-hold node (128 x 100): a sine cycle held for "Counter" / 10
    (parameter 0, truncated) steps at a time.
*/
class sampleandhold_editor : public simple_visualiser
{
public:
    explicit sampleandhold_editor (kobu::PooledUIUpdater* updater) : simple_visualiser (updater) {}
    ~sampleandhold_editor() override;

    void rebuildPath (juce::Path& valuePath) override;

    static juce::Component* createExtraComponent (void* object, kobu::PooledUIUpdater* updater)
    {
        return createSized<sampleandhold_editor, 128, 100> (object, updater);
    }

private:
    JUCE_DECLARE_NON_COPYABLE (sampleandhold_editor)
};

} // namespace vantra::fx
