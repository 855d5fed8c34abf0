#pragma once

#include "core/modulation/ExternalDataOwners.h"
#include "core/modules/Chain.h"
#include "modules/modulators/BuiltInEnvelope.h"
#include "nodegraph/core/PolyHandler.h"

namespace vantra::core { template <int NV> class matrix_mod; }

namespace kobu
{

/** "MatrixModulator": the target side of the modulation matrix, with the ranges in which its
    target is modulated.

    Its engine is the node graph's 256-voice matrix node: prepared at the control rate, told
    of the voices' note-ons, and asked for each voice's combined values. While no global
    modulator source has connected to the engine, the modulator computes the neutral value.
*/
class MatrixModulator : public BuiltInEnvelope,
                        public brel::ExternalDataHolder,
                        public Chain::Handler::Listener
{
public:
    enum Parameters
    {
        Value = numEnvelopeAttributes,
        SmoothingTime,
        numParameters
    };

    /** The settings of the matrix target. */
    struct TargetData
    {
        juce::String textMode { "NormalizedPercentage" };
        juce::NormalisableRange<double> inputRange { 0.0, 1.0 };
        juce::NormalisableRange<double> outputRange { 0.0, 1.0 };
        bool inputIsPlainRange = true;
        bool outputIsPlainRange = true;
    };

    MatrixModulator (MainController* mc, const juce::String& id, int numVoices, Modulation::Mode m);
    ~MatrixModulator() override;

    juce::Identifier getType() const override               { return "MatrixModulator"; }
    juce::String getDescription() const override            { return "Matrix Modulator"; }

    float getDefaultValue (int index) const override;

    const TargetData& getTargetData() const noexcept        { return targetData; }
    juce::ValueTree getValueRangeTree() const               { return valueRange; }

    // The matrix modulator owns no complex data of its own.
    int getNumDataObjects (DataType) const override         { return 0; }
    Table* getTable (int) override                          { return nullptr; }
    SliderPackData* getSliderPack (int) override            { return nullptr; }
    MultiChannelAudioBuffer* getAudioFile (int) override    { return nullptr; }
    FilterDataObject* getFilterData (int) override          { return nullptr; }
    SimpleRingBuffer* getDisplayBuffer (int) override       { return nullptr; }
    bool isDataHolderActive() const override                { return false; }

    void processorChanged (EventType, Processor*) override  {}

    void prepareToPlay (double sampleRate, int samplesPerBlock) override;
    void handleKobuEvent (const KobuEvent& e) override;
    float startVoice (int voiceIndex) override;
    void calculateBlock (int startIndex, int numValues) override;

    /** The matrix engine (the connection's sources, intensities and mode are set on it). */
    vantra::core::matrix_mod<256>& getEngine() noexcept     { return *engine; }

private:
    std::unique_ptr<vantra::core::matrix_mod<256>> engine;
    brel::Types::PolyHandler engineVoice { true };
    KobuEvent lastNoteOn;
    bool engineReady = false;

    TargetData targetData;
    juce::ValueTree valueRange;
    juce::WeakReference<Processor> observedRoot;
};

} // namespace kobu
