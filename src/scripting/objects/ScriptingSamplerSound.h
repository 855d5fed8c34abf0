#pragma once

#include "core/synth/SamplePropertyHolder.h"
#include "core/synth/ScriptableSampler.h"
#include "scripting/api/AssignableObject.h"
#include "scripting/api/ConstScriptingObject.h"

namespace kobu
{
class Processor;
}

namespace kobu::ScriptingObjects
{

/** The script object "Sample": one sound of a sampler, handed out by the Sampler object's
    selection methods.

    It holds the sound by counted reference (the sound stays while a script keeps the object,
    even after the sampler dropped it) and the sampler weakly. The properties live in the sound:
    they are read and written on it, also once its sampler went. Properties are read and written
    by index (the constants "FileName" 1 ... "NumQuarters" 24), by `get` and `set` or by
    subscript, where a text names the property:

    @code
    for (s in Sampler.createSelection ("Piano"))
        s[s.Volume] = s["Volume"] - 3;
    @endcode

    `replaceAudioFile` rewrites the sound's files from buffers: every file is written to a
    temporary sibling first, and only when all were written are the targets replaced, with the
    voices killed, so that a failure leaves every file as it was.
*/
class ScriptingSamplerSound : public ConstScriptingObject,
                              public AssignableObject
{
public:
    ScriptingSamplerSound (ProcessorWithScriptingContent* processor, Processor* sampler, ModulatorSynthSound::Ptr sound);
    ~ScriptingSamplerSound() override;

    juce::Identifier getObjectName() const override;
    bool objectDeleted() const override                             { return sound == nullptr; }
    bool objectExists() const override                              { return sound != nullptr; }
    juce::String getValueText() const override;

    void assign (int index, juce::var newValue) override;
    juce::var getAssignedValue (int index) const override;
    int getCachedIndex (const juce::var& indexExpression) const override;
    bool namesElementsByText() const override                       { return true; }

    /** The debug view: one entry per property, read from the sound whenever it is shown, and
        one for the custom properties once there are some.
    */
    int getNumChildElements() const override;
    juce::ReferenceCountedObjectPtr<DebugInformationBase> getChildElement (int index) override;

    /** The sampler's property ids, by index (its constants name them from the second on). */
    static const juce::Array<juce::Identifier>& getPropertyIds();

    void setFromJSON (const juce::var& object);
    juce::var get (int index) const;
    void set (int index, const juce::var& value);
    juce::var getRange (int index) const;
    juce::var duplicateSample();
    juce::var loadIntoBufferArray() const;
    bool replaceAudioFile (const juce::var& buffers);
    bool refersToSameSample (const juce::var& other) const;
    juce::var getSampleRate() const;
    juce::var getCustomProperties();

    ModulatorSynthSound* getSound() const noexcept                  { return sound.get(); }

    /** The last diagnostic a method formed (they are not shown as script errors). */
    const juce::String& getLastDiagnostic() const noexcept          { return lastDiagnostic; }

private:
    ScriptableSampler* getTarget() const noexcept;

    /** The properties of the held sound (none without a sound). */
    SamplePropertyHolder* getSoundProperties() const noexcept;
    juce::Identifier getPropertyId (int index) const;

    juce::WeakReference<Processor> sampler;
    ModulatorSynthSound::Ptr sound;
    juce::var customProperties;
    mutable juce::String lastDiagnostic;

    JUCE_DECLARE_NON_COPYABLE (ScriptingSamplerSound)
};

} // namespace kobu::ScriptingObjects
