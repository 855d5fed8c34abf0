#include "modules/sampler/SampleSelection.h"

#include "identifiers/SharedIdentifiers.h"
#include "modules/sampler/ModulatorSampler.h"
#include "update/PatternSearch.h"

namespace kobu
{

namespace SampleSelectionHelpers
{
    /** Calls f for every sound of the sampler, under the read side of its sound lock. */
    template <typename Function>
    void forEachSound (ModulatorSampler& sampler, Function&& f)
    {
        ModulatorSampler::SoundIterator it (sampler);

        while (auto* sound = it.getNextSound())
            f (ModulatorSamplerSound::Ptr (sound));
    }

    /** Adds the sounds that every selection holds, in the order of the smallest one. */
    void addIntersection (const juce::OwnedArray<SoundSelection>& parts, SoundSelection& selection)
    {
        const SoundSelection* smallest = nullptr;

        for (auto* p : parts)
        {
            if (p->getNumSelected() == 0)
                return;

            if (smallest == nullptr || p->getNumSelected() < smallest->getNumSelected())
                smallest = p;
        }

        if (smallest == nullptr)
            return;

        for (const auto& sound : *smallest)
        {
            bool inAll = true;

            for (auto* p : parts)
                inAll = inAll && p->isSelected (sound);

            if (inAll)
                selection.addToSelection (sound);
        }
    }
}

juce::Result selectSoundsByPattern (const juce::String& pattern, ModulatorSampler& sampler, SoundSelection& selection)
{
    using namespace SampleSelectionHelpers;

    enum class Mode { replace, add, subtract };

    auto mode = Mode::replace;
    auto expression = pattern;

    if (pattern.startsWith ("sub:"))
    {
        mode = Mode::subtract;
        expression = pattern.fromFirstOccurrenceOf ("sub:", false, true);
    }
    else if (pattern.startsWith ("add:"))
    {
        mode = Mode::add;
        expression = pattern.fromFirstOccurrenceOf ("add:", false, true);
    }
    else
    {
        selection.deselectAll();
    }

    if (expression.containsChar ('&'))
    {
        // The parts come from the expression, without the mode's prefix: the prefix belongs
        // to the whole pattern, and a "sub:" on the first part alone would select nothing.
        juce::OwnedArray<SoundSelection> parts;

        for (const auto& part : juce::StringArray::fromTokens (expression, "&", ""))
            if (const auto r = selectSoundsByPattern (part, sampler, *parts.add (new SoundSelection())); r.failed())
                return r;

        SoundSelection common;
        addIntersection (parts, common);

        for (const auto& sound : common)
        {
            if (mode == Mode::subtract)
                selection.deselect (sound);
            else
                selection.addToSelection (sound);
        }

        return juce::Result::ok();
    }

    // An invalid expression selects nothing; one whose search passes the bound stops there.
    PatternSearch searcher;

    if (! searcher.setPattern (expression))
    {
        return searcher.getLastOutcome() == PatternSearch::Outcome::limitReached ? juce::Result::fail (searcher.getLimitError (expression))
                                                                                  : juce::Result::ok();
    }

    bool stopped = false;

    forEachSound (sampler, [&] (const ModulatorSamplerSound::Ptr& sound)
    {
        if (stopped)
            return;

        const auto outcome = searcher.search (sound->getPropertyAsText (SamplePropertyIds::FileName));
        stopped = outcome == PatternSearch::Outcome::limitReached;

        if (outcome != PatternSearch::Outcome::found)
            return;

        if (mode == Mode::subtract)
            selection.deselect (sound);
        else
            selection.addToSelection (sound);
    });

    return stopped ? juce::Result::fail (searcher.getLimitError (expression)) : juce::Result::ok();
}

} // namespace kobu
