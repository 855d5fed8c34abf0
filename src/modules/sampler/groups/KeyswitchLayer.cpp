/*
 * Derives the reserved keys from the layer's tree, numbers them as groups in keyToGroup, and
 * selects a group when one of these keys is pressed. A property change rebuilds the table through
 * buildKeyMap(), while handleEvent() only reads it. The entries are relaxed atomics, so an event
 * that arrives during a rebuild may meet old and new entries side by side.
 */
#include "modules/sampler/groups/KeyswitchLayer.h"

#include "identifiers/SharedIdentifiers.h"

namespace kobu
{

ComplexGroupManager::KeyswitchLayer::KeyswitchLayer (ComplexGroupManager& m, const juce::ValueTree& tree, const juce::Identifier& id,
                                                     const juce::StringArray& groupTokens, int layerFlags)
    : Layer (tree, id, Keyswitch, groupTokens, layerFlags)
{
    setPropertiesToWatch (m, { SamplePropertyIds::LoKey, GroupManagerIds::isChromatic });
}

juce::BigInteger ComplexGroupManager::KeyswitchLayer::getLayerNoteSet (const juce::ValueTree& tree, ModulatorSampler* sampler)
{
    juce::BigInteger notes;
    const int lo = (int) tree[SamplePropertyIds::LoKey];
    const int type = getLogicType (tree);

    if (type == Legato)
    {
        juce::StringArray t;

        if (getLayerTokens (tree, sampler, t).failed() || t.isEmpty())
            return notes;

        // Only the first and the last token count: 60 and 64 give the five notes 60 to 64,
        // whatever lies between them in the list.
        const int first = t[0].getIntValue();
        const int last = t[t.size() - 1].getIntValue();

        for (int n = juce::jmax (0, first); n <= juce::jmin (127, last); ++n)
            notes.setBit (n);

        return notes;
    }

    if (type != Keyswitch || ! tree.hasProperty (SamplePropertyIds::LoKey))
        return notes;

    juce::StringArray t;
    getLayerTokens (tree, sampler, t);
    const int n = t.size();

    if ((bool) tree[GroupManagerIds::isChromatic])
    {
        for (int i = 0; i < n; ++i)
            if (juce::isPositiveAndBelow (lo + i, 128))
                notes.setBit (lo + i);

        return notes;
    }

    // White keys only: pitch classes 0, 2, 4, 5, 7, 9 and 11.
    constexpr int whiteKeys = 2741;
    int counted = 0;

    // With LoKey 61 and three tokens, 61 is skipped and 62, 64 and 65 are set. The upper bound
    // leaves an octave per token plus one, more than the search can need.
    for (int note = lo; counted < n && note < lo + 12 * (n + 1); ++note)
    {
        // The second modulo keeps the pitch class within 0 to 11 when the note is negative.
        if (((whiteKeys >> (((note % 12) + 12) % 12)) & 1) == 0)
            continue;

        // A white key outside 0 to 127 still uses up a token.
        ++counted;

        if (juce::isPositiveAndBelow (note, 128))
            notes.setBit (note);
    }

    return notes;
}

void ComplexGroupManager::KeyswitchLayer::buildKeyMap()
{
    const auto notes = getLayerNoteSet (layerTree, nullptr);
    uint8_t group = 0;

    // Groups are numbered upwards over the set notes: 24, 26 and 28 become groups 1, 2 and 3.
    for (int n = 0; n < 128; ++n)
        keyToGroup[(size_t) n].store (notes[n] ? ++group : (uint8_t) 0, std::memory_order_relaxed);
}

void ComplexGroupManager::KeyswitchLayer::onPropertyChange (const juce::Identifier&, const juce::var&)
{
    buildKeyMap();
}

void ComplexGroupManager::KeyswitchLayer::handleEvent (ComplexGroupManager& m, const KobuEvent& e) noexcept
{
    if (! e.isNoteOn())
        return;

    // Other keys yield 0 and leave the selected group as it is.
    if (const auto g = getGroupForKey (e.getNoteNumber() + e.getTransposeAmount()); g != 0)
        m.setLayerValue (layerIndex, g, juce::sendNotificationAsync);
}

void ComplexGroupManager::KeyswitchLayer::resetState (ComplexGroupManager& m) noexcept
{
    // A group that is already selected survives the reset. An ignorable layer looks for its value
    // in its own filter, where the ignore bits count as a value too; other layers look in the
    // common filter.
    if (hasFlag (Ignorable))
    {
        for (int i = 0; i < m.getNumIgnorableFilters(); ++i)
        {
            const auto& f = m.getIgnorableFilter (i);

            if (f.layerIndex == layerIndex && (f.value & (valueMask | ignoreMask)) != 0)
                return;
        }
    }
    else if ((m.getValueFilter().value & valueMask) != 0)
    {
        return;
    }

    m.setLayerValue (layerIndex, 1, juce::sendNotificationSync);
}

} // namespace kobu
