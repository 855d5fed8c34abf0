#pragma once

#include "modules/sampler/ModulatorSamplerSound.h"

#include <juce_events/juce_events.h>

namespace kobu
{

/** A selection of sampler sounds, in selection order, holding a counted reference to each.

    The engine-side counterpart of JUCE's selected-item set (which lives in the GUI module and
    so is out of reach here), with the same operations and the same order of events: adding a
    sound that is already selected does nothing; every change sends a change message (async,
    through the change broadcaster) and then calls itemSelected() or itemDeselected(). Scripts
    keep one per sampler object; pattern selection (selectSoundsByPattern()) fills it.

    Not thread-safe: one thread (the scripting thread) changes and reads it.
*/
class SoundSelection : public juce::ChangeBroadcaster
{
public:
    using ItemType = ModulatorSamplerSound::Ptr;

    SoundSelection() = default;
    ~SoundSelection() override = default;

    /** Adds the sound at the end unless it is selected already. */
    void addToSelection (const ItemType& sound)
    {
        if (sound == nullptr || isSelected (sound))
            return;

        sendChangeMessage();
        items.add (sound);
        itemSelected (sound);
    }

    /** Removes the sound when it is selected. */
    void deselect (const ItemType& sound)
    {
        const auto index = items.indexOf (sound);

        if (index < 0)
            return;

        sendChangeMessage();
        itemDeselected (items.removeAndReturn (index));
    }

    /** Removes every sound, from the last to the first. */
    void deselectAll()
    {
        if (items.isEmpty())
            return;

        sendChangeMessage();

        for (int i = items.size(); --i >= 0;)
        {
            itemDeselected (items.removeAndReturn (i));
            i = juce::jmin (i, items.size());
        }
    }

    bool isSelected (const ItemType& sound) const noexcept     { return items.contains (sound); }
    int getNumSelected() const noexcept                         { return items.size(); }
    ItemType getSelectedItem (int index) const                  { return items[index]; }
    const juce::Array<ItemType>& getItemArray() const noexcept  { return items; }

    const ItemType* begin() const noexcept                      { return items.begin(); }
    const ItemType* end() const noexcept                        { return items.end(); }

    /** Called after a sound joined the selection. */
    virtual void itemSelected (const ItemType&)                 {}

    /** Called after a sound left the selection. */
    virtual void itemDeselected (const ItemType&)               {}

private:
    juce::Array<ItemType> items;

    JUCE_DECLARE_NON_COPYABLE (SoundSelection)
};

} // namespace kobu
