#pragma once

#include "modules/sampler/groups/ComplexGroupManagerLayer.h"

namespace kobu
{

/** Lets groups cut each other off (an open hi-hat stopped by a closed one): "matrixString"
    gives each group of the layer a choke group (a digit, or "X"), and when a note starts
    sounds of one group, the playing voices of other groups with the same choke group fade out
    over "fadeTime" (5 ms to 2 s). A group never chokes its own voices.
*/
class ComplexGroupManager::ChokeLayer : public ComplexGroupManager::Layer
{
public:
    static constexpr int maxEntries = 255;

    ChokeLayer (ComplexGroupManager& m, const juce::ValueTree& tree, const juce::Identifier& id,
                const juce::StringArray& tokens, int flags);

    void onSoundsCollected (ComplexGroupManager& m, SynthStack<ModulatorSynthSound*>& sounds) noexcept override;
    void onPropertyChange (const juce::Identifier& id, const juce::var& newValue) override;

    /** One entry per digit (its value) or upper-case "X" (255); other characters are
        skipped, and at most maxEntries are kept.
    */
    static juce::Array<uint8_t> parseMatrixString (const juce::String& text);

    int getNumChokeGroups() const noexcept              { return numChokeGroups; }
    uint8_t getChokeGroup (int index) const noexcept    { return chokeGroups[(size_t) index]; }
    double getFadeTime() const noexcept                 { return fadeTimeSeconds; }

private:
    std::array<uint8_t, maxEntries> chokeGroups {};
    int numChokeGroups = 0;
    double fadeTimeSeconds = 0.05;
};

} // namespace kobu
