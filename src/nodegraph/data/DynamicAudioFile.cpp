/*
 * Keeps the range of the audio buffer in use and the two range properties of the slot child in
 * step, in both directions. A property change reaches the buffer through onRangeChange(); a new
 * buffer or new content reaches the tree through sourceHasChanged(). The writingRange flag stops
 * the second path from triggering the first.
 */
#include "nodegraph/data/DynamicAudioFile.h"

#include "frontend/controller/MainController.h"

namespace vantra::data::dynamic
{

namespace audioFileIds
{
    const juce::Identifier MinValue ("MinValue");
    const juce::Identifier MaxValue ("MaxValue");
} // namespace audioFileIds

audiofile::audiofile (data::base& receiver, int slotIndex)
    : dynamicT<kobu::MultiChannelAudioBuffer> (receiver, slotIndex)
{
    getSourceWatcher().addSourceListener (this);
}

audiofile::~audiofile()
{
    getSourceWatcher().removeSourceListener (this);
    rangeListener.cancel();
}

void audiofile::initialise (ObjectWithValueTree* node)
{
    if (auto* owner = dynamic_cast<NodeBase*> (node))
    {
        if (auto* mc = owner->getMainController())
        {
            if (auto* registry = mc->getMultiSampleRegistry())
            {
                // The providers go in before the base set-up, because that can load a stored text
                // into the own buffer, which may refer to a file.
                ownedData->setMultiSampleRegistry (registry);

                if (auto provider = registry->createFileProvider())
                    ownedData->setProvider (provider.get());
            }
        }
    }

    dynamicT<kobu::MultiChannelAudioBuffer>::initialise (node);

    // Up to here sourceHasChanged() returns early. Otherwise the buffer published by the base
    // set-up would overwrite the stored range before the listener below has applied it.
    initialised = true;

    if (getDataTree().isValid())
        rangeListener.setCallback (getDataTree(), { audioFileIds::MinValue, audioFileIds::MaxValue },
                                   kobu::valuetree::AsyncMode::Synchronously,
                                   [this] (const juce::Identifier& id, const juce::var& value)
                                   {
                                       onRangeChange (id, value);
                                   });
}

void audiofile::onRangeChange (const juce::Identifier&, const juce::var&)
{
    // The holder's own write of a buffer's range: the pair is that buffer's range already, and
    // applying the half-written pair in between would change it for a moment.
    if (writingRange)
        return;

    auto* buffer = dynamic_cast<kobu::MultiChannelAudioBuffer*> (getCurrentData());
    auto tree = getDataTree();

    if (buffer == nullptr || ! tree.isValid())
        return;

    const int minValue = (int) tree[audioFileIds::MinValue];
    const int maxValue = (int) tree[audioFileIds::MaxValue];

    // A callback reports one property, so the pair is read from the tree. Missing properties read
    // as 0 and 0 and fail this test, as does 1000 to 1000; the buffer then keeps its range.
    if (minValue < maxValue)
        buffer->setRange ({ minValue, maxValue });
}

void audiofile::sourceHasChanged (kobu::ComplexDataUIBase*, kobu::ComplexDataUIBase* newSource)
{
    auto* buffer = dynamic_cast<kobu::MultiChannelAudioBuffer*> (newSource);
    auto tree = getDataTree();

    if (buffer == nullptr || ! initialised || ! tree.isValid())
        return;

    const auto range = buffer->getCurrentRange();
    auto* um = buffer->getUndoManager();

    // The listener runs inside setProperty(), so the flag has to cover both writes. Going from
    // 200-300 to 0-100, the tree holds 0-300 after the first one, which would pass as a valid
    // range.
    const juce::ScopedValueSetter<bool> svs (writingRange, true);
    tree.setProperty (audioFileIds::MinValue, range.getStart(), um);
    tree.setProperty (audioFileIds::MaxValue, range.getEnd(), um);
}

void audiofile::onComplexDataEvent (kobu::ComplexDataUIUpdaterBase::EventType type, juce::var value)
{
    dynamicT<kobu::MultiChannelAudioBuffer>::onComplexDataEvent (type, value);

    // A moving display position leaves the range alone, so it causes no tree writes.
    if (type != kobu::ComplexDataUIUpdaterBase::EventType::DisplayIndex)
        sourceHasChanged (nullptr, getCurrentData());
}

} // namespace vantra::data::dynamic
