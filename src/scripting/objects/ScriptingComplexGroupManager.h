#pragma once

#include "core/synth/ScriptableGroupManager.h"
#include "scripting/api/ConstScriptingObject.h"
#include "scripting/api/WeakCallbackHolder.h"

#include <juce_core/juce_core.h>

#include <array>
#include <cstdint>
#include <map>
#include <utility>

namespace kobu
{
class Processor;
class ScriptableSampler;
}

namespace kobu::ScriptingObjects
{

/** The script object "ComplexGroupManager": the layered group logic of a sampler, as the
    Sampler object's getComplexGroupManager() hands it out.

    Scripts read and write the properties of the layers, switch the active group of a layer,
    build note maps per layer, track the peak of the voices of a group, set the start values of
    a group's next voices (delay, start offset, fixed length, fade-in) and fade out the voices
    it plays. Groups are passed 0-based; the constant "IgnoreFlag" (255) names the sounds that
    ignore a layer.

    @code
    const var gm = Sampler.getComplexGroupManager();
    gm.setActiveGroup ("Articulation", 1);
    gm.fadeInGroupEvent (0, 2, 200, -6);
    gm.registerGroupStartCallback ("Custom", function (group) { ... });
    @endcode

    A layer is named by its id or by its index; every method finds the sampler (held weakly)
    and its group manager again and does nothing when either has gone. Failures form a
    diagnostic (getLastDiagnostic()) and raise no script error.

    The group start callbacks belong to this object: they end with it, and the group manager,
    which holds them weakly, drops them at the next registration.
*/
class ScriptingComplexGroupManager : public ConstScriptingObject
{
public:
    ScriptingComplexGroupManager (ProcessorWithScriptingContent* processor, Processor* sampler);
    ~ScriptingComplexGroupManager() override;

    juce::Identifier getObjectName() const override;
    bool objectDeleted() const override                         { return false; }
    bool objectExists() const override                          { return true; }

    //==============================================================================
    juce::var getLayerProperty (const juce::var& layer, const juce::String& property) const;
    void setLayerProperty (const juce::var& layer, const juce::String& property, const juce::var& value);
    int getLayerIndex (const juce::var& layerId) const;
    int getNumGroupsInLayer (int layerIndex) const;
    void setActiveGroup (int layerIndex, int group);

    void createNoteMap (const juce::var& layer);
    bool isNoteNumberMapped (int layerIndex, int noteNumber) const;

    void setEnableGainTracking (const juce::var& layer, int group, bool shouldBeEnabled);
    double getCurrentPeak (int layerIndex, int group, int eventId) const;

    void registerGroupStartCallback (const juce::var& layer, const juce::var& function);

    void delayGroupEvent (int layerIndex, int group, double delay);
    void fadeInGroupEvent (int layerIndex, int group, double milliseconds, double targetGainDb);
    void setFixedGroupEventLength (int layerIndex, int group, double length);
    void addGroupEventStartOffset (int layerIndex, int group, double offset);
    void fadeOutGroupEvent (int layerIndex, int group, double milliseconds);
    void setGroupVolume (int layerIndex, int group, double gainFactor);

    //==============================================================================
    /** The last diagnostic a method formed (empty when none did). */
    juce::String getLastDiagnostic() const                      { return lastDiagnostic; }

    /** The 16 names that get/setLayerProperty accept. */
    static const juce::Array<juce::Identifier>& getLayerPropertyIds();

    /** A callback of the group manager that runs a script function with the 0-based group. */
    class GroupCallback : public ScriptableGroupManager::VoiceStartCallback
    {
    public:
        GroupCallback (ScriptingComplexGroupManager& owner, const juce::var& function);

        void onGroupStart (uint8_t layerIndex, uint8_t groupValue) override;

    private:
        WeakCallbackHolder callback;
        juce::var argument;

        JUCE_DECLARE_NON_COPYABLE (GroupCallback)
    };

private:
    /** The 128 notes of a layer's sounds; empty when no sound has a group there. */
    struct NoteMap
    {
        juce::BigInteger notes;
        bool empty = true;
    };

    ScriptableGroupManager* getManager() const noexcept;

    /** The layer a layer argument names, -1 when none (with a diagnostic). */
    int resolveLayer (const juce::var& layer) const;

    void checkPropertyName (const juce::String& property) const;
    void setStartValue (int valueIndex, double value, int layerIndex, int group);
    void diagnose (const juce::String& text) const              { lastDiagnostic = text; }

    /** A script group as a group value: one more, the ignore value staying. */
    static uint8_t toGroupValue (int group) noexcept;

    juce::WeakReference<Processor> sampler;
    juce::OwnedArray<GroupCallback> groupCallbacks;
    juce::Array<std::pair<uint8_t, uint8_t>> gainTrackingPairs;
    std::map<uint8_t, NoteMap> noteMaps;
    mutable juce::String lastDiagnostic;

    JUCE_DECLARE_NON_COPYABLE (ScriptingComplexGroupManager)
};

} // namespace kobu::ScriptingObjects
