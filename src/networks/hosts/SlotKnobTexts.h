#pragma once

#include "complexdata/ValueToTextConverter.h"
#include "networks/hosts/NetworkKnobs.h"

namespace kobu
{

/** The knobs of an effect slot for the network it holds now, for any thread: the slot hands
    it each network's knobs as the network loads, and the window's knobs and the host's
    parameters ask it for the text of a knob position and the position of a text.

    A converter that createKnobConverter() makes keeps it alive: a host parameter that holds
    one may outlive the slot (it then shows plain values, as without a network).

    @code
    auto texts = slot.getKnobTexts();
    auto converter = texts->createKnobConverter (0);
    converter->valueToText (0.5);            // the first knob at its middle, for the current network
    @endcode
*/
class SlotKnobTexts : public juce::ReferenceCountedObject
{
public:
    using Ptr = juce::ReferenceCountedObjectPtr<SlotKnobTexts>;

    SlotKnobTexts();
    ~SlotKnobTexts() override;

    /** The knobs of the network that the slot holds now (null without one). */
    void setKnobs (NetworkKnobs::Ptr newKnobs);
    NetworkKnobs::Ptr getKnobs() const;

    /** A converter of knob `index`'s position (0 ... 1) to its text and back, for whichever
        network the slot holds when it is asked. Its getValue() answers NaN for a text that
        names no value of the knob (and while the slot holds no network); its getText() the
        empty text while the slot holds none.
    */
    ValueToTextConverter::CustomConverter::Ptr createKnobConverter (int index);

private:
    mutable juce::SpinLock lock;
    NetworkKnobs::Ptr knobs;

    JUCE_DECLARE_NON_COPYABLE (SlotKnobTexts)
};

} // namespace kobu
