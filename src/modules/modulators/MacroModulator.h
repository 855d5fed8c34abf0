#pragma once

#include "core/modulation/ExternalDataOwners.h"
#include "core/modulation/Modulator.h"
#include "core/presets/MacroControlBroadcaster.h"
#include "modules/modulators/SmoothedModulatorOutput.h"

namespace kobu
{

class SampleLookupTable;

/** "MacroModulator": a monophonic signal from one of the macro controls, smoothed.

    The module connects its own attribute "MacroValue" to the macro chosen by "MacroIndex"
    (-1: none), so that the macro system sets it with the macro's position (0 ... 1) whenever
    the macro moves; connecting the attribute to a macro elsewhere (a macro editor) sets
    "MacroIndex" in turn. The value goes through the table while "UseTable" is on (any value
    but 0), and the output glides towards it with a one-pole low-pass of "SmoothTime" ms (0:
    it jumps). "MacroValue" is not stored and always reads 1.

    A new module is connected to no macro and gives 1.
*/
class MacroModulator : public TimeVariantModulator,
                       public LookupTableProcessor,
                       public MacroControlBroadcaster::MacroConnectionListener
{
public:
    enum Parameters
    {
        MacroIndex = 0,
        SmoothTime,
        UseTable,
        MacroValue,
        numParameters
    };

    MacroModulator (MainController* mc, const juce::String& id, Modulation::Mode m);
    ~MacroModulator() override;

    juce::Identifier getType() const override               { return "MacroModulator"; }
    juce::String getName() const override                   { return "Macro Control Modulator"; }
    juce::String getDescription() const override            { return "A Modulator that enhances the macro control system."; }

    float getAttribute (int index) const override;
    void setInternalAttribute (int index, float newValue) override;

    juce::ValueTree storeAsValueTree() const override;
    void restoreFromValueTree (const juce::ValueTree& v) override;

    void prepareToPlay (double sampleRate, int samplesPerBlock) override;

    void handleKobuEvent (const KobuEvent&) override        {}
    void calculateBlock (int startIndex, int numValues) override;

    void dataObjectLinked (DataType t, int localIndex) override;

    /** Connects "MacroValue" to the macro (-1: to none), taking it off every other macro. */
    void setMacroIndex (int newIndex);

    /** A connection of "MacroValue" to a macro made elsewhere chooses that macro. */
    void macroConnectionChanged (int macroIndex, Processor* p, int parameterIndex, bool wasAdded) override;

    float getTargetValue() const noexcept                   { return output.getTarget(); }
    float getStoredMacroValue() const noexcept              { return macroValue.load(); }

private:
    void updateTablePointer();
    MacroControlBroadcaster* getMacroManager();

    Table* table = nullptr;
    SampleLookupTable* lookup = nullptr;
    juce::WeakReference<MacroControlBroadcaster> listenedManager;

    std::atomic<int> macroIndex { -1 };
    std::atomic<bool> useTable { false };
    std::atomic<float> macroValue { 0.0f };

    SmoothedModulatorOutput output;

    JUCE_DECLARE_NON_COPYABLE (MacroModulator)
};

} // namespace kobu
