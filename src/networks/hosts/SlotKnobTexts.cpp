/*
 * Holds the knobs of the current network behind a spin lock and hands out converters that fetch
 * them on each call, so a converter made before a load answers with the new knobs after it.
 */
#include "networks/hosts/SlotKnobTexts.h"

#include <limits>

namespace kobu
{

namespace
{
    /** One knob of a slot. */
    class KnobConverter : public ValueToTextConverter::CustomConverter
    {
    public:
        KnobConverter (SlotKnobTexts::Ptr t, int i) : texts (std::move (t)), index (i) {}

        juce::String valueToText (double knobValue) override
        {
            // The local pointer keeps these knobs alive for the whole call, even if setKnobs()
            // exchanges them meanwhile.
            if (auto k = texts->getKnobs())
                return k->getText (index, knobValue);

            return {};
        }

        double textToValue (const juce::String& text) override
        {
            if (auto k = texts->getKnobs())
                if (const auto v = k->getKnobValueForText (index, text))
                    return *v;

            // 0 would be a valid position, so NaN marks the failure.
            return std::numeric_limits<double>::quiet_NaN();
        }

    private:
        const SlotKnobTexts::Ptr texts;
        const int index;
    };
} // namespace

SlotKnobTexts::SlotKnobTexts() = default;
SlotKnobTexts::~SlotKnobTexts() = default;

void SlotKnobTexts::setKnobs (NetworkKnobs::Ptr newKnobs)
{
    {
        const juce::SpinLock::ScopedLockType sl (lock);
        std::swap (knobs, newKnobs);
    }

    // The knobs that were shown go here, outside the lock.
}

NetworkKnobs::Ptr SlotKnobTexts::getKnobs() const
{
    const juce::SpinLock::ScopedLockType sl (lock);
    // The copy takes its reference under the lock, before setKnobs() can release the last one.
    return knobs;
}

ValueToTextConverter::CustomConverter::Ptr SlotKnobTexts::createKnobConverter (int index)
{
    return new KnobConverter (this, index);
}

} // namespace kobu
