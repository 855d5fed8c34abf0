#pragma once

#include "core/modulation/ExternalDataOwners.h"
#include "core/modulation/Modulator.h"
#include "update/ReadWriteSpinLock.h"
#include "nodegraph/core/PolyHandler.h"
#include "nodegraph/data/FlexAhdsrBase.h"
#include "nodegraph/parameter/empty.h"
#include "nodegraph/parameter/list.h"

#include <memory>

namespace vantra::envelope
{
template <int NV, typename ParameterType, typename DragHandler> class flex_ahdsr;
} // namespace vantra::envelope

namespace kobu
{

/** "FlexAHDSR": an AHDSR with curves for attack, decay and release and three playback
    modes ("Mode": 0 Trigger runs through once, 1 Note waits in the sustain until the
    note-off, 2 Loop repeats while the key is held).

    The envelope is the node graph's flexible AHDSR made for 256 voices, embedded once and
    driven by the module: its parameters are the attributes from "Attack" on (times in ms,
    levels 0 ... 1, curve settings 0 ... 1 with 0.5 straight), a voice start sets the gate
    of the voice's state from the event that started the voice, a stop closes it, and every
    block multiplies the voice's ticks into the module's values. A new module's envelope runs
    the defaults of the attributes.

    Its display buffer (kind 2003) feeds the flexible AHDSR graph; values dragged on the graph
    come back as attribute changes. Attribute changes reach every voice at its next block
    (levels and curves glide over 20 ms).

    Audio thread: voice start, stop, reset, the playing test and the block; no allocation, no
    lock, no wait. A setter (any other thread, or the audio thread between voices) does not
    touch the voice states: it publishes the value, and each voice takes up every value
    published since its last call at its next start, stop, reset or block, on the audio thread.
    Prepare runs while the module renders nothing (as the modulator base's own prepare needs)
    and brings every voice up to date at once.
*/
class FlexAhdsrEnvelope : public EnvelopeModulator,
                          public ProcessorWithSingleStaticExternalData
{
public:
    enum Parameters
    {
        Attack = numEnvelopeAttributes,
        Hold,
        Decay,
        Sustain,
        Release,
        PlaybackMode,
        AttackLevel,
        AttackCurve,
        DecayCurve,
        ReleaseCurve,
        numParameters
    };

    static constexpr int numEngineParameters = (int) numParameters - (int) numEnvelopeAttributes;
    static constexpr int numEngineVoices = 256;

    /** A description of one parameter of the embedded envelope. */
    struct ParameterDescription
    {
        juce::String name;
        juce::NormalisableRange<double> range;
        double defaultValue = 0.0;
    };

    /** Turns the values dragged on the graph into attribute changes of the module. */
    class AttributeDragHandler : public flex_ahdsr_base::DragHandlerBase
    {
    public:
        /** Sets attribute index + 2 and announces it asynchronously; always true. */
        bool setParameterValue (int index, double value) override;

        FlexAhdsrEnvelope* module = nullptr;
    };

    using Engine = vantra::envelope::flex_ahdsr<numEngineVoices, vantra::parameter::list<vantra::parameter::empty, vantra::parameter::empty>,
                                                AttributeDragHandler>;

    /** The floating-tile panel of the envelope (modules/modulators/ui). */
    class Panel;

    FlexAhdsrEnvelope (MainController* mc, const juce::String& id, int numVoices, Modulation::Mode m);
    ~FlexAhdsrEnvelope() override;

    juce::Identifier getType() const override               { return "FlexAHDSR"; }
    juce::String getName() const override                   { return "Flex AHDSR Envelope"; }
    juce::String getDescription() const override            { return "A more complex AHDSR envelope modulator with draggable curves & more playback modes"; }

    float getAttribute (int index) const override;
    float getDefaultValue (int index) const override;
    void setInternalAttribute (int index, float newValue) override;

    juce::ValueTree storeAsValueTree() const override;
    void restoreFromValueTree (const juce::ValueTree& v) override;

    void prepareToPlay (double sampleRate, int samplesPerBlock) override;

    //==============================================================================
    /** The voice states live inside the envelope engine. */
    ModulatorState* createVoiceState (int) const override   { return nullptr; }

    float startVoice (int voiceIndex) override;
    void stopVoice (int voiceIndex) override;
    void reset (int voiceIndex) override;
    bool isPlaying (int voiceIndex) const override;
    void calculateBlock (int startIndex, int numValues) override;

    //==============================================================================
    /** The parameters of the embedded envelope, "Attack" to "ReleaseCurve", with defaults. */
    static juce::Array<ParameterDescription> createParameterList();

    Engine& getEngine() noexcept                            { return *engine; }
    const Engine& getEngine() const noexcept                { return *engine; }

private:
    /** The voice the engine works on: 0 in monophonic mode. */
    int getEngineVoice (int voiceIndex) const noexcept      { return isInMonophonicMode() ? 0 : voiceIndex; }

    /** Applies the values published since the voice last looked to its state. Audio thread,
        with the voice selected.
    */
    void takeUpPublishedValues (int engineVoice) noexcept;

    std::unique_ptr<Engine> engine;
    brel::Types::PolyHandler polyHandler { true };

    // A setter stores the value, then counts its parameter's version up; a voice whose last
    // seen version differs applies the value (audio thread only, or prepare).
    std::atomic<float> values[numEngineParameters];
    std::atomic<uint32_t> versions[numEngineParameters] {};
    uint32_t seenVersions[numEngineVoices][numEngineParameters] {};

    JUCE_DECLARE_NON_COPYABLE (FlexAhdsrEnvelope)
};

} // namespace kobu
