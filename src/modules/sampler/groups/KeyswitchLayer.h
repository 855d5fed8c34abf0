#pragma once

#include "modules/sampler/groups/ComplexGroupManagerLayer.h"

namespace kobu
{

/** Selects its group from reserved keys: from "LoKey" on, one key per token, either every key
    ("isChromatic") or the white keys only. The keyswitch note itself still plays.
*/
class ComplexGroupManager::KeyswitchLayer : public ComplexGroupManager::Layer
{
public:
    KeyswitchLayer (ComplexGroupManager& m, const juce::ValueTree& tree, const juce::Identifier& id,
                    const juce::StringArray& tokens, int flags);

    void handleEvent (ComplexGroupManager& m, const KobuEvent& e) noexcept override;
    void resetState (ComplexGroupManager& m) noexcept override;
    void onPropertyChange (const juce::Identifier& id, const juce::var& newValue) override;

    /** The group a key selects, 0 for keys that are no keyswitch. */
    uint8_t getGroupForKey (int key) const noexcept
    {
        return juce::isPositiveAndBelow (key, 128) ? keyToGroup[(size_t) key].load (std::memory_order_relaxed) : (uint8_t) 0;
    }

    /** The notes of a Keyswitch or Legato layer tree (the Legato tokens need the sampler). */
    static juce::BigInteger getLayerNoteSet (const juce::ValueTree& tree, ModulatorSampler* sampler);

private:
    void buildKeyMap();

    std::array<std::atomic<uint8_t>, 128> keyToGroup {};
};

} // namespace kobu
