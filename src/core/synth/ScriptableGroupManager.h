#pragma once

#include <juce_core/juce_core.h>
#include <juce_data_structures/juce_data_structures.h>
#include <juce_events/juce_events.h>

#include <cstdint>

namespace kobu
{

/** The layered group logic of a sampler as scripts drive it: its layers, their active
    values, the start values of a group's next voices, the voices a group plays and the
    callbacks that hear which groups a note starts.

    The sampler's group manager implements it; the script object "ComplexGroupManager" reaches
    it through ScriptableSampler::getScriptableGroupManager(), so that script code needs no
    sampler header. Layers are given by index, groups by their value in the layer (1 to the
    number of groups, ignoreValue for the sounds that ignore the layer).

    @code
    if (auto* groups = sampler->getScriptableGroupManager())
        groups->setGroupStartValue (0.2, ScriptableGroupManager::FadeInIndex, 0, 2);
    @endcode
*/
class ScriptableGroupManager
{
public:
    //==============================================================================
    /** A sound's value in a layer whose ignore bit it has, and the value that asks for it. */
    static constexpr uint8_t ignoreValue = 255;

    /** Indexes of the start values of a (layer, group) pair. */
    enum StartValueIndex : int
    {
        DelayIndex = 0,
        StartOffsetIndex,
        FadeInIndex,
        FixedLengthIndex,
        GainIndex,
        numStartValues
    };

    /** The stored form of a silent start gain. Unity is stored as 0, so that an entry whose
        values are all 0 changes nothing and goes; silence needs a value of its own.
    */
    static constexpr double silentStartGain = -1.0;

    /** A start gain factor as the start values keep it: 0 for unity, silentStartGain for 0. */
    static constexpr double toStoredStartGain (double gainFactor) noexcept
    {
        return gainFactor == 1.0 ? 0.0 : (gainFactor == 0.0 ? silentStartGain : gainFactor);
    }

    /** The gain factor of a stored start gain. */
    static constexpr double fromStoredStartGain (double storedGain) noexcept
    {
        return storedGain == 0.0 ? 1.0 : (storedGain == silentStartGain ? 0.0 : storedGain);
    }

    /** Told which groups a note-on is about to start (registered per layer by scripts; a
        Custom layer calls it on the audio thread, so it must be real-time safe).
    */
    class VoiceStartCallback
    {
    public:
        virtual ~VoiceStartCallback() = default;
        virtual void onGroupStart (uint8_t layerIndex, uint8_t groupValue) = 0;

    private:
        JUCE_DECLARE_WEAK_REFERENCEABLE (VoiceStartCallback)
    };

    //==============================================================================
    virtual ~ScriptableGroupManager() = default;

    virtual int getNumLayers() const noexcept = 0;

    /** The id, the number of groups and the property tree of a layer (empty, 0 and an
        invalid tree for an index that names none).
    */
    virtual juce::Identifier getLayerIdAt (int layerIndex) const = 0;
    virtual int getNumGroupsAt (int layerIndex) const = 0;
    virtual juce::ValueTree getLayerTreeAt (int layerIndex) const = 0;

    /** The group names of a layer (a Legato layer's: the notes of the sampler's sounds). */
    virtual juce::StringArray getLayerTokensAt (int layerIndex) const = 0;

    /** Sets a property of a layer's tree. A change the group logic refuses (it leaves this
        or another layer impossible to make) is taken back, and the result says why.
    */
    virtual juce::Result setLayerProperty (int layerIndex, const juce::Identifier& property, const juce::var& value) = 0;

    /** Makes value the active value of a layer (ignoreValue: the sounds that ignore it). */
    virtual void setLayerValue (uint8_t layerIndex, uint8_t value, juce::NotificationType notification) noexcept = 0;

    /** Sets one start value of a (layer, group) pair; an entry whose values are all 0 goes. */
    virtual void setGroupStartValue (double value, int index, uint8_t layerIndex, uint8_t groupValue) noexcept = 0;

    /** Adds the notes (0..127) of every sound that has a group (1..254) in the layer; false
        when no sound has one (or the sound list is being written).
    */
    virtual bool addNotesOfLayer (int layerIndex, juce::BigInteger& notes) const = 0;

    /** Lets the sounds of a group keep their level as the voices play, or stop it. */
    virtual void setGainTracking (int layerIndex, uint8_t groupValue, bool shouldTrack) = 0;

    /** The tracked level of the first voice of the event whose sound is in the group; 0 when
        none is.
    */
    virtual double getTrackedPeak (int layerIndex, uint8_t groupValue, int eventId) const = 0;

    /** Fades every voice of the group to silence over that many seconds (at once for 0). */
    virtual void fadeOutGroupVoices (int layerIndex, uint8_t groupValue, double seconds) = 0;

    /** Sets the gain of a group of a Custom layer; other layers ignore it. */
    virtual void setCustomLayerGroupGain (int layerIndex, int groupValue, float gain) = 0;

    /** Puts the callback into the slot of the layer (after clearing the slots whose callbacks
        have ended); a Custom layer then calls it for the groups of every note-on.
    */
    virtual void registerGroupStartCallback (int layerIndex, VoiceStartCallback* callback) = 0;

    virtual VoiceStartCallback* getGroupStartCallback (int layerIndex) const noexcept = 0;
};

} // namespace kobu
