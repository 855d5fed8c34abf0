/*
 * Fades out voices whose group shares a choke group with the sounds a note-on has just collected.
 * Property changes turn the matrix text into a fixed table and clamp the fade time;
 * onSoundsCollected() later reads both, finds the group of the new sounds and compares it with
 * each active voice. Groups count from 1, so group g looks up entry g - 1.
 */
#include "modules/sampler/groups/ChokeLayer.h"

#include "identifiers/SharedIdentifiers.h"

namespace kobu
{

ComplexGroupManager::ChokeLayer::ChokeLayer (ComplexGroupManager& m, const juce::ValueTree& tree, const juce::Identifier& id,
                                             const juce::StringArray& groupTokens, int layerFlags)
    : Layer (tree, id, Choke, groupTokens, layerFlags)
{
    setPropertiesToWatch (m, { GroupManagerIds::matrixString, GroupManagerIds::fadeTime });
}

juce::Array<uint8_t> ComplexGroupManager::ChokeLayer::parseMatrixString (const juce::String& text)
{
    juce::Array<uint8_t> entries;

    // The text "12X-1" gives 1, 2, 255 and 1: the dash takes no slot.
    for (auto p = text.getCharPointer(); ! p.isEmpty() && entries.size() < maxEntries; ++p)
    {
        const auto c = *p;

        if (c >= '0' && c <= '9')
            entries.add ((uint8_t) (c - '0'));
        else if (c == 'X')
            entries.add (ignoreValue);
    }

    return entries;
}

void ComplexGroupManager::ChokeLayer::onPropertyChange (const juce::Identifier& id, const juce::var& newValue)
{
    if (id == GroupManagerIds::matrixString)
    {
        // Runs under the manager's write lock: the audio thread reads a whole table.
        const auto entries = parseMatrixString (newValue.toString());
        chokeGroups = {};

        for (int i = 0; i < entries.size(); ++i)
            chokeGroups[(size_t) i] = entries[i];

        numChokeGroups = entries.size();
    }
    else if (id == GroupManagerIds::fadeTime)
    {
        const double ms = newValue.isVoid() ? 50.0 : (double) newValue;
        // 1 ms becomes 0.005 s and 5000 ms becomes 2 s; a removed property falls back to 50 ms.
        fadeTimeSeconds = ms < 5.0 ? 0.005 : (ms > 2000.0 ? 2.0 : ms * 0.001);
    }
}

void ComplexGroupManager::ChokeLayer::onSoundsCollected (ComplexGroupManager& m, SynthStack<ModulatorSynthSound*>& sounds) noexcept
{
    int v = -1;

    // The first sound that does not ignore the layer speaks for the whole stack. If there is none,
    // v stays -1 and nothing is choked.
    for (auto* s : sounds)
    {
        const auto value = getSoundValue (static_cast<SynthSoundWithBitmask*> (s)->getBitmask());

        if (value != ignoreValue)
        {
            v = value;
            break;
        }
    }

    if (v < 1 || v > numChokeGroups)
        return;

    const auto chokeGroup = chokeGroups[(size_t) (v - 1)];

    m.forEachActiveVoice ([&] (ModulatorSynthVoice& voice)
    {
        auto* sound = getVoiceSound (voice);
        const int w = sound != nullptr ? getSoundValue (sound->getBitmask()) : (int) ignoreValue;

        if (w >= 1 && w <= numChokeGroups && w != v && chokeGroups[(size_t) (w - 1)] == chokeGroup)
            fadeOutVoice (voice, fadeTimeSeconds);
    });
}

} // namespace kobu
