#pragma once

#include "nodegraph/NodeProperty.h"
#include "nodegraph/control/file_analysers/modes.h"

#include <atomic>

namespace vantra
{
class NodeBase;
}

namespace vantra::file_analysers
{

/** The run-time mode of the file analyser: "Peak", "Pitch" or "Length", chosen by the node
    property "Mode" (compared exactly; another text selects no mode, and the analysis then
    gives the previous result again).

    It keeps the result of the last analysis and the last data it was given. Changing the mode
    after data arrived asks the data object for a content update (collected for the next tick
    of its interface updater), so that the holder delivers the data again and the analysis
    runs in the new mode; the analyser holds a reference to that object, so the request never
    reaches one that is gone.
*/
class dynamic
{
public:
    /** The node's editor (mode box over the audio file's editor); defined on the interface side. */
    class editor;

    dynamic();
    ~dynamic();

    /** The three mode names in index order. */
    static const juce::StringArray& getModeNames();

    /** Measures the data by the current mode and keeps the result and the data. */
    double getValue (const brel::ExternalData& d);

    /** Remembers the node and binds "Mode" to it, applying its current text at once. */
    void initialise (void* ownerNode);

    /** The property callback. */
    void setMode (juce::Identifier id, juce::var newValue);

    int getModeIndex() const noexcept               { return modeIndex.load (std::memory_order_relaxed); }
    double getLastValue() const noexcept            { return lastValue; }
    const brel::ExternalData& getLastData() const noexcept { return lastData; }
    NodeBase* getNode() const noexcept              { return node.get(); }

    NodePropertyT<juce::String> mode { "Mode", "Peak" };

private:
    double lastValue = 0.0;
    brel::ExternalData lastData;
    kobu::ComplexDataUIBase::Ptr lastObject;
    juce::WeakReference<NodeBase> node;
    std::atomic<int> modeIndex { 0 };

    JUCE_DECLARE_WEAK_REFERENCEABLE (dynamic)
    JUCE_DECLARE_NON_COPYABLE (dynamic)
};

} // namespace vantra::file_analysers
