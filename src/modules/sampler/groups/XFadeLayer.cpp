/*
 * Scales each voice's gain by its group's place on a crossfade whose input comes from event data,
 * a MIDI controller or a global modulator. Property changes store their values in atomics and
 * updateSource() resolves the source, so that applyGainModulation() only has to load them. It
 * turns the input into a gain with getFadeValue(); event data and controller input also pass
 * through a ramp per voice, while modulator values are applied directly.
 */
#include "modules/sampler/groups/XFadeLayer.h"

#include "frontend/controller/MainController.h"
#include "identifiers/SharedIdentifiers.h"
#include "nodegraph/routing/GlobalRoutingManager.h"

#include <cmath>

namespace kobu
{

ComplexGroupManager::XFadeLayer::XFadeLayer (ComplexGroupManager& m, const juce::ValueTree& tree, const juce::Identifier& id,
                                             const juce::StringArray& groupTokens, int layerFlags)
    : Layer (tree, id, XFade, groupTokens, layerFlags),
      manager (m)
{
    setPropertiesToWatch (m, { GroupManagerIds::fader, GroupManagerIds::fadeTime, GroupManagerIds::sourceType, GroupManagerIds::slotIndex });
}

ComplexGroupManager::XFadeLayer::~XFadeLayer() = default;

const juce::StringArray& ComplexGroupManager::XFadeLayer::getFaderNames()
{
    // The position of a name is stored as faderType and compared with the fader constants in
    // getFadeValue(), so the order must match theirs. The same holds for the source names and
    // sourceType.
    static const juce::StringArray names { "Linear", "RMS", "Cosine half", "Overlap", "Switch" };
    return names;
}

const juce::StringArray& ComplexGroupManager::XFadeLayer::getSourceNames()
{
    static const juce::StringArray names { "Event Data", "Midi CC", "GlobalMod" };
    return names;
}

void ComplexGroupManager::XFadeLayer::onPropertyChange (const juce::Identifier& id, const juce::var& newValue)
{
    if (id == GroupManagerIds::fader)
    {
        // An unknown name keeps the fader chosen before.
        if (const int index = getFaderNames().indexOf (newValue.toString()); index >= 0)
            faderType.store (index);
    }
    else if (id == GroupManagerIds::slotIndex)
    {
        slotIndex.store (juce::jlimit (0, 16, (int) newValue));
        // The kind of modulator depends on the slot, so the source has to be resolved again.
        updateSource();
    }
    else if (id == GroupManagerIds::sourceType)
    {
        if (const int index = getSourceNames().indexOf (newValue.toString()); index >= 0)
            sourceType.store (index);

        updateSource();
    }
    else if (id == GroupManagerIds::fadeTime)
    {
        fadeTimeMs.store (juce::jlimit (0.0f, 1000.0f, (float) (double) newValue));

        // Before prepare() there is no rate to count steps with; the time is stored and prepare()
        // sets the ramps later.
        if (specs.isPrepared())
            updateRampLengths();
    }
}

void ComplexGroupManager::XFadeLayer::prepare (const ProcessSpecs& newSpecs)
{
    specs = newSpecs;

    if (specs.isPrepared())
        updateRampLengths();
}

void ComplexGroupManager::XFadeLayer::updateRampLengths() noexcept
{
    // The layers are prepared at control rate: the step count comes from that rate.
    const int n = GroupFadeRamp::getNumSteps (fadeTimeMs.load(), specs.sampleRate);

    for (auto& r : ramps)
        r.setNumSteps (n);
}

void ComplexGroupManager::XFadeLayer::updateSource()
{
    // A negative index means that no slot is set yet; the source is resolved once one arrives.
    if (slotIndex.load() < 0)
        return;

    if (sourceType.load() == EventData)
    {
        if (eventDataSource == nullptr)
            if (auto* mc = manager.getSynth().getMainController())
                eventDataSource = vantra::routing::GlobalRoutingManager::getOrCreate (*mc);

        // eventDataSource holds on to the object, while the audio code reads this plain pointer.
        eventData.store (eventDataSource.get());
    }
    else if (sourceType.load() == GlobalMod)
    {
        auto* source = manager.getGlobalModulatorSource();
        globalSourceRef = source;
        const int kind = source != nullptr ? source->getModulatorKind (slotIndex.load()) : (int) GlobalModulatorSource::NoModulator;

        // The kind is stored before the source, so a reader that sees a new pointer finds its kind
        // in place. An empty slot clears the pointer, and the layer then leaves the gain alone.
        if (kind != GlobalModulatorSource::NoModulator)
            modulatorKind.store (kind);

        globalSource.store (kind != GlobalModulatorSource::NoModulator ? source : nullptr);
    }
}

float ComplexGroupManager::XFadeLayer::getFadeValue (std::uint64_t bitmask, float input) const noexcept
{
    const int k = getSoundValue (bitmask);

    // Sounds that ignore the layer play at full gain.
    if (k == ignoreValue)
        return 1.0f;

    const int type = faderType.load (std::memory_order_relaxed);

    if (! juce::isPositiveAndBelow (type, (int) numFaderTypes))
        return 1.0f;

    // The fade covers eight groups at most; sounds of higher groups are silent.
    if (k == 0 || k > 8)
        return 0.0f;

    const int m = juce::jmax (1, (int) numGroups);
    const float x = juce::jlimit (0.0f, 1.0f, input);
    // Distance in group steps between this group and the input. With three groups and input 0.25
    // the position is 0.5: groups 1 and 2 are 0.5 away and group 3 is 1.5 away. Linear then gives
    // 0.5, 0.5 and 0, RMS about 0.71, 0.71 and 0, and Overlap 1, 1 and 0.
    const float distance = std::abs ((float) (k - 1) - (float) (m - 1) * x);
    // With a single group the distance is 0 for every input, so it fades out as the input rises
    // instead.
    const float triangle = m == 1 ? 1.0f - x : juce::jlimit (0.0f, 1.0f, 1.0f - distance);

    switch (type)
    {
        case Linear:        return triangle;
        case RMS:           return std::sqrt (triangle);
        case CosineHalf:    return std::sin (triangle * juce::MathConstants<float>::halfPi);
        // Splits the input into equal segments: with three groups, 0.5 gives 1.5, cut to 1, which
        // is group 2. Input 1 would give index 3 and is held at the last group.
        case Switch:        return (k - 1) == juce::jmin ((int) ((float) m * x), m - 1) ? 1.0f : 0.0f;

        // Each group plays at full gain within half a step of its centre and fades out over the
        // next half step, so every group has a segment of its own.
        case Overlap:       return juce::jlimit (0.0f, 1.0f, 2.0f - 2.0f * distance);
        default:            return 1.0f;
    }
}

bool ComplexGroupManager::XFadeLayer::applyRamp (int voiceIndex, float target, float* values, int numValues, bool isFirstBlock) noexcept
{
    // There is one ramp per voice, so voices move to their targets independently. An index without
    // a ramp leaves the values untouched.
    if (! juce::isPositiveAndBelow (voiceIndex, 256))
        return false;

    auto& ramp = ramps[(size_t) voiceIndex];
    ramp.setTarget (target);
    ramp.apply (values, numValues, isFirstBlock);
    return true;
}

bool ComplexGroupManager::XFadeLayer::applyGainModulation (const KobuEvent& e, int voiceIndex, float* gainValues, int startIndex,
                                                           int numValues, std::uint64_t bitmask, bool isFirstBlock) noexcept
{
    // A result of false means that the gain values were not changed.
    if (getSoundValue (bitmask) == ignoreValue)
        return false;

    float* values = gainValues + startIndex;

    switch (sourceType.load (std::memory_order_relaxed))
    {
        case EventData:
        {
            auto* source = eventData.load();
            const int slot = slotIndex.load();

            if (e.getEventId() == 0 || source == nullptr || slot < 0)
                return false;

            // Slots wrap at 16, so index 16 reads slot 0.
            const auto value = source->getEventData (e.getEventId(), (juce::uint8) (slot % 16));

            // An event without a value in this slot keeps its gain rather than being faded as if
            // the input were 0.
            if (! value.has_value())
                return false;

            return applyRamp (voiceIndex, getFadeValue (bitmask, (float) *value), values, numValues, isFirstBlock);
        }

        case MidiCC:
            return applyRamp (voiceIndex, getFadeValue (bitmask, controllerValue.load()), values, numValues, isFirstBlock);

        case GlobalMod:
        {
            // The reference is checked first, because the plain pointer alone does not tell
            // whether the source still exists.
            auto* source = globalSourceRef.get() != nullptr ? globalSource.load() : nullptr;

            if (source == nullptr)
                return false;

            const int index = slotIndex.load();
            const float* modValues = nullptr;

            switch (modulatorKind.load())
            {
                case GlobalModulatorSource::Envelope:
                    if (! e.isEmpty())
                        modValues = source->getEnvelopeValues (index, e.getEventId() & 0xff);
                    break;

                case GlobalModulatorSource::TimeVariant:
                    modValues = source->getTimeVariantValues (index);
                    break;

                case GlobalModulatorSource::VoiceStart:
                {
                    const float v = source->getVoiceStartValue (index, e.getNoteNumber() + e.getTransposeAmount());
                    // The value depends only on slot and key here, so one factor serves the whole
                    // block.
                    juce::FloatVectorOperations::multiply (values, getFadeValue (bitmask, v), numValues);
                    return true;
                }

                default: break;
            }

            // A modulator that delivers nothing counts as input 0: group 1 plays at full gain and
            // the others are silent.
            if (modValues == nullptr)
            {
                juce::FloatVectorOperations::multiply (values, getFadeValue (bitmask, 0.0f), numValues);
                return true;
            }

            // values already begins at startIndex, modValues at the start of its buffer, so the
            // offset is added on one side only.
            for (int i = 0; i < numValues; ++i)
                values[i] *= getFadeValue (bitmask, modValues[startIndex + i]);

            return true;
        }

        default:
            return false;
    }
}

void ComplexGroupManager::XFadeLayer::handleEvent (ComplexGroupManager&, const KobuEvent& e) noexcept
{
    if (sourceType.load (std::memory_order_relaxed) != MidiCC)
        return;

    const int slot = slotIndex.load (std::memory_order_relaxed);

    // The slot doubles as the controller number, and slot 0 also follows pitch bend. The last
    // value is shared by all voices: controller value 127 gives input 1.
    if ((e.isController() && e.getControllerNumber() == slot) || (slot == 0 && e.isPitchBend()))
        controllerValue.store ((float) e.getValue() / 127.0f);
}

} // namespace kobu
