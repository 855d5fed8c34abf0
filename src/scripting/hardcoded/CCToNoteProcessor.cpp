#include "scripting/hardcoded/CCToNoteProcessor.h"

#include "scripting/components/ScriptButton.h"
#include "scripting/components/ScriptComboBox.h"

#include <algorithm>
#include <cmath>

namespace kobu
{

CCToNoteProcessor::CCToNoteProcessor (MainController* mc, const juce::String& id, Processor* ownerSynth)
    : HardcodedScriptProcessor (mc, id, ownerSynth)
{
}

CCToNoteProcessor::~CCToNoteProcessor() = default;

void CCToNoteProcessor::onInit()
{
    using Content = ScriptingApi::Content;

    ccNumber = 0;
    lastNoteNumber = -1;
    numGroups = 1;
    lastPairIndex = 0;
    currentPairIndex = 0;
    secondOfPair = false;
    numGenerated = 0;
    random.setSeedRandomly();

    getContent().setHeight (80);
    bypass = getContent().addComponentOfType<Content::ScriptButton> ("Bypass", 0, 0);

    // The items are made once: a restore runs onInit() again and finds them.
    if (auto* selector = getContent().addComponentOfType<Content::ScriptComboBox> ("ccSelector", 309, 15))
        if (selector->getItemList().joinIntoString ("").isEmpty())
            for (int i = 0; i < 128; ++i)
                selector->addItem ("CC " + juce::String (i));

    // The processor takes the sampler's groups into its own hands; without a sampler the
    // refusal stays silent.
    getSamplerObject().enableRoundRobin (false);
}

void CCToNoteProcessor::onNoteOn() noexcept
{
    getMessageObject().ignoreEvent (true);

    auto* e = getCurrentEvent();

    // A new key ends the notes of the key it replaces.
    if (lastNoteNumber != e->getNoteNumber())
    {
        for (int i = 0; i < numGenerated; ++i)
            getSynthObject().noteOffDelayedByEventId (generatedIds[(size_t) i], 0);

        numGenerated = 0;
    }

    lastNoteNumber = e->getNoteNumber();
}

void CCToNoteProcessor::onNoteOff() noexcept
{
    getMessageObject().ignoreEvent (true);

    if (getCurrentEvent()->getNoteNumber() != lastNoteNumber)
        return;

    lastNoteNumber = -1;

    for (int i = 0; i < numGenerated; ++i)
        getSynthObject().noteOffDelayedByEventId (generatedIds[(size_t) i], 0);

    numGenerated = 0;
}

int CCToNoteProcessor::drawPair() noexcept
{
    const auto groups = numGroups.load();

    const auto draw = [this, groups]
    {
        auto r = random.nextFloat();
        r = juce::jmin (r, std::nextafter (1.0f, 0.0f));
        return (int) std::floor (r * (float) groups * 0.5f);
    };

    // A different pair needs at least two pair indices: from three groups on (the third
    // group begins the second pair, whose second group the sampler then refuses).
    if (groups <= 2)
        return draw();

    auto pair = draw();

    while (pair == lastPairIndex)
        pair = draw();

    return pair;
}

void CCToNoteProcessor::onController() noexcept
{
    if (lastNoteNumber == -1)
        return;

    auto* e = getCurrentEvent();
    const auto number = getControllerNumberOf (*e);

    // The item labelled "CC n" (value n + 1) triggers on controller n.
    if (number != ccNumber.load())
        return;

    if (bypass == nullptr || (double) bypass->getValue() < 0.5)
    {
        const auto wasSecond = secondOfPair;
        secondOfPair = ! secondOfPair;

        if (! wasSecond)
        {
            lastGroup = 2 * currentPairIndex + 2;
        }
        else
        {
            const auto pair = drawPair();
            currentPairIndex = pair;
            lastPairIndex = pair;
            lastGroup = 2 * pair + 1;
        }

        getSamplerObject().setActiveGroup (lastGroup);
    }

    int velocity = 0;

    if (e->isController() || e->isAftertouch())
        velocity = e->getControllerValue();
    else if (e->isPitchBend())
        velocity = e->getControllerValue() * 128 + e->getControllerNumber();

    if (velocity == 0)
        return;

    // A key sounds at most maxGeneratedNotes of its notes at once: a further trigger ends the
    // oldest, so that every note the processor made is ended (and the release of the key
    // never sends more note-offs than a block can carry).
    if (numGenerated == maxGeneratedNotes)
    {
        getSynthObject().noteOffDelayedByEventId (generatedIds[0], 0);
        std::copy (generatedIds.begin() + 1, generatedIds.end(), generatedIds.begin());
        --numGenerated;
    }

    const auto id = getSynthObject().internalAddNoteOn (1, lastNoteNumber, velocity, 0, 0);

    if (id >= 0)
        generatedIds[(size_t) numGenerated++] = (uint16_t) id;
}

void CCToNoteProcessor::onControl (ScriptComponent* component, const juce::var& value)
{
    auto* owner = getOwnerSynth();
    numGroups = owner != nullptr ? (int) owner->getAttribute (7) : -1;

    if (component->getName() == juce::Identifier ("Bypass"))
        getSamplerObject().enableRoundRobin ((double) value > 0.5);

    if (component->getName() == juce::Identifier ("ccSelector"))
        ccNumber = (int) value - 1;
}

} // namespace kobu
