#pragma once

#include "core/modulation/ExternalDataOwners.h"
#include "modules/modulators/ModulatorBases.h"

namespace kobu
{

/** The part of a modulator that follows a modulator of a global modulator container: one
    table (with the percentage text), the connection to the source (empty while unconnected),
    and the "UseTable" and "Inverted" switches.
*/
class GlobalModulator : public LookupTableProcessor
{
public:
    enum Parameters
    {
        UseTable = 0,
        Inverted,
        numParameters
    };

    explicit GlobalModulator (MainController* mc);
    ~GlobalModulator() override;

    /** The connection text ("container:modulator"), empty while unconnected. */
    const juce::String& getConnection() const noexcept      { return connection; }
    void setConnection (const juce::String& newConnection)  { connection = newConnection; }

    bool isConnected() const noexcept                       { return connection.isNotEmpty(); }

private:
    juce::String connection;
};

//==============================================================================
/** "GlobalVoiceStartModulator": the voice-start value of a global container's modulator. */
class GlobalVoiceStartModulator : public BuiltInVoiceStartModulator,
                                  public GlobalModulator
{
public:
    GlobalVoiceStartModulator (MainController* mc, const juce::String& id, int numVoices, Modulation::Mode m);

    juce::Identifier getType() const override               { return "GlobalVoiceStartModulator"; }
    juce::String getDescription() const override            { return "Global Voice Start Modulator"; }
};

/** "GlobalStaticTimeVariantModulator": the block-start value of a global container's
    time-variant modulator, fixed when the voice starts.
*/
class GlobalStaticTimeVariantModulator : public BuiltInVoiceStartModulator,
                                         public GlobalModulator
{
public:
    GlobalStaticTimeVariantModulator (MainController* mc, const juce::String& id, int numVoices, Modulation::Mode m);

    juce::Identifier getType() const override               { return "GlobalStaticTimeVariantModulator"; }
    juce::String getDescription() const override            { return "Global Static Time Variant Modulator"; }
};

/** "GlobalTimeVariantModulator": the values of a global container's time-variant modulator. */
class GlobalTimeVariantModulator : public BuiltInTimeVariantModulator,
                                   public GlobalModulator
{
public:
    GlobalTimeVariantModulator (MainController* mc, const juce::String& id, Modulation::Mode m);

    juce::Identifier getType() const override               { return "GlobalTimeVariantModulator"; }
    juce::String getDescription() const override            { return "Global Time Variant Modulator"; }
};

/** "GlobalEnvelopeModulator": the values of a global container's envelope for the voice. */
class GlobalEnvelopeModulator : public BuiltInEnvelope,
                                public GlobalModulator
{
public:
    GlobalEnvelopeModulator (MainController* mc, const juce::String& id, int numVoices, Modulation::Mode m);

    juce::Identifier getType() const override               { return "GlobalEnvelopeModulator"; }
    juce::String getDescription() const override            { return "Global Envelope Modulator"; }

private:
    juce::AudioBuffer<float> clearedValues;
};

} // namespace kobu
