#pragma once

#include "nodegraph/data/DynamicT.h"

namespace vantra::data::dynamic
{

/** The data holder of an audio-file slot.

    Once its node exists, its own buffer loads files through the main controller's pools (the
    file provider that the controller's registry makes) and finds the controller's multi-sample
    providers. The slot child's "MinValue" and "MaxValue" hold the sample range of the buffer in
    use: a stored range is applied to it, and whenever the buffer in use changes (another slot,
    new content, a new range) its range is written back to the child.
*/
class audiofile : public pimpl::dynamicT<kobu::MultiChannelAudioBuffer>,
                  public kobu::ComplexDataUIBase::SourceListener
{
public:
    audiofile (data::base& receiver, int slotIndex);
    ~audiofile() override;

    /** Gives the own buffer the controller's providers, runs the base set-up, then follows
        "MinValue" and "MaxValue" of the slot child (a stored range is applied at once).
    */
    void initialise (ObjectWithValueTree* node) override;

    /** The base reaction; then, for content and storage changes, the buffer's range is written
        to the slot child.
    */
    void onComplexDataEvent (kobu::ComplexDataUIUpdaterBase::EventType type, juce::var value) override;

    /** Writes the range of a new buffer to the slot child (after initialise() only). */
    void sourceHasChanged (kobu::ComplexDataUIBase* oldSource, kobu::ComplexDataUIBase* newSource) override;

private:
    void onRangeChange (const juce::Identifier& id, const juce::var& value);

    kobu::valuetree::PropertyListener rangeListener;
    bool initialised = false;
    bool writingRange = false;

    JUCE_DECLARE_NON_COPYABLE (audiofile)
};

} // namespace vantra::data::dynamic
