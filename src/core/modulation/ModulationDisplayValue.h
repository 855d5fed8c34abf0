#pragma once

#include <juce_core/juce_core.h>

namespace kobu
{

class Processor;

//==============================================================================
/** The picture of one parameter's modulation that a control draws beside its own position:
    the modulated position and the band that modulation can reach, all in 0 ... 1.
*/
struct ModulationDisplayValue
{
    double valueNormalized = 0.0;   ///< the control's own value mapped to 0 ... 1
    double scaledValue = 1.0;       ///< the modulated value
    double addValue = 0.0;          ///< an offset added to scaledValue for display
    double modMinValue = 0.0;       ///< lower end of the reachable band
    double modMaxValue = 0.0;       ///< upper end of the reachable band
    bool modulationActive = false;  ///< whether a picture is to be drawn
    double lastModValue = 0.0;      ///< kept by the interface for smoothing

    /** The modulated position the interface draws: clamp (scaledValue + addValue) while
        active, else the control's own position.
    */
    double getModPos() const noexcept
    {
        return modulationActive ? juce::jlimit (0.0, 1.0, scaledValue + addValue) : valueNormalized;
    }

    /** Writes the fields under the keys that slider paint functions and drawing code read
        back ("valueNormalized", "scaledValue", "addValue", "modulationActive",
        "modMinValue", "modMaxValue", "lastModValue").
    */
    void writeToDynamicObject (juce::NamedValueSet& target) const
    {
        target.set ("valueNormalized", valueNormalized);
        target.set ("scaledValue", scaledValue);
        target.set ("addValue", addValue);
        target.set ("modulationActive", modulationActive);
        target.set ("modMinValue", modMinValue);
        target.set ("modMaxValue", modMaxValue);
        target.set ("lastModValue", lastModValue);
    }

    //==============================================================================
    /** What a control asks, on the message thread, for its modulation picture, and through
        which it drags the modulation intensities.
    */
    class QueryFunction : public juce::ReferenceCountedObject
    {
    public:
        using Ptr = juce::ReferenceCountedObjectPtr<QueryFunction>;

        ~QueryFunction() override = default;

        /** start is true once when a drag begins, then false with the total distance. */
        virtual bool dragModulationIntensities (Processor* p, bool start, float delta) = 0;

        virtual ModulationDisplayValue getModulationDisplayValue (Processor* p, juce::NormalisableRange<double> range, double value) const = 0;

        /** The same two operations under their shorter names. */
        bool applyIntensityDrag (Processor* p, bool start, float delta)             { return dragModulationIntensities (p, start, delta); }
        ModulationDisplayValue getDisplayValue (Processor* p, juce::NormalisableRange<double> range, double value) const
        {
            return getModulationDisplayValue (p, range, value);
        }
    };
};

} // namespace kobu
