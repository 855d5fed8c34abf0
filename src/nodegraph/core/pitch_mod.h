#pragma once

#include "complexdata/ModPlotterPropertyObject.h"
#include "frontend/util/VectorMath.h"
#include "update/FloatSanitizers.h"
#include "nodegraph/core/mod_base.h"
#include "nodegraph/parameter/DefinitionBuilder.h"

namespace vantra::core
{

/** "pitch_mod": the pitch modulation of the sound generator that hosts the network (runtime
    kind 5, hash 90001, slot 0), passed on as it is: frequency ratios, 1 meaning no change. An
    unnormalised modulation source; with "ProcessSignal" written into the first channel.

    The display (a modulation plot) draws the ratios over one octave down to one octave up
    (log2 (ratio) / 2 + 0.5); what the display buffer stores stays the ratio.

    Parameters: "ProcessSignal".
*/
template <int NV>
class pitch_mod : public modulation::mod_base<NV, 90001, 5, modulation::config::pass_internal>
{
public:
    pitch_mod() : modulation::mod_base<NV, 90001, 5, modulation::config::pass_internal> ("pitch_mod")
    {
        NodePropertyRegistry::addNodeWithProperty ("pitch_mod", "UseUnnormalisedModulation");
    }

    static juce::String getDescription()            { return "Picks up the pitch modulation signal from the parent sound generator"; }

    /** The drawing of a ratio: 0.5 at no change, 0 an octave down, 1 an octave up; a ratio
        that is no ratio (0, where nothing was written, a negative or infinite one) at the
        bottom.
    */
    static void pitchRatiosToDisplayRange (float* values, int numValues) noexcept
    {
        kobu::VectorMath::log2ToUnitInPlace (values, numValues);
        kobu::FloatSanitizers::sanitizeArray (values, numValues);
    }

    /** Connects the display buffer as a modulation plot that draws the ratios on the octave
        scale while this node writes into it.
    */
    void setExternalData (const brel::ExternalData& newData, int slotIndex) override
    {
        modulation::mod_base<NV, 90001, 5, modulation::config::pass_internal>::setExternalData (newData, slotIndex);

        if (auto* rb = this->getRingBuffer())
        {
            rb->refreshPropertyObject();

            // The octave scale is this node's: a node that writes into the ring after it is
            // drawn as it writes.
            if (auto* plot = dynamic_cast<kobu::ModPlotterPropertyObject*> (rb->getPropertyObject()))
                plot->setTransformFunction (pitchRatiosToDisplayRange, this);
        }
    }

    template <int P>
    void setParameter (double v) noexcept
    {
        static_assert (P == 0, "the pitch pickup has one parameter");
        this->processSignal = v > 0.5;
    }

    void createParameters (juce::Array<parameter::Definition>& list)
    {
        parameter::DefinitionBuilder<pitch_mod> b (*this, list);
        b.template addWithNames<0> ("ProcessSignal", { "Disabled", "Enabled" }, 0.0f);
    }
};

} // namespace vantra::core
