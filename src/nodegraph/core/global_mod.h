#pragma once

#include "nodegraph/core/mod_base.h"
#include "nodegraph/dsp/ParameterLimits.h"
#include "nodegraph/parameter/DefinitionBuilder.h"

namespace vantra::core
{

/** A pickup whose slot a parameter chooses ("Index"): registers its id under
    "NeedsModConfig" besides the base's properties.
*/
template <int NV, int Hash, typename Config, int Kind>
class indexable_mod_base : public modulation::mod_base<NV, Hash, Kind, Config>
{
public:
    explicit indexable_mod_base (const juce::Identifier& nodeId)
        : modulation::mod_base<NV, Hash, Kind, Config> (nodeId)
    {
        NodePropertyRegistry::addNodeWithProperty (nodeId, "NeedsModConfig");
    }

    /** Takes the display buffer and switches it to the modulation plot (of 2048 values when it
        shows one already).
    */
    void setExternalData (const brel::ExternalData& newData, int slotIndex) override
    {
        modulation::mod_base<NV, Hash, Kind, Config>::setExternalData (newData, slotIndex);

        if (auto* rb = this->getRingBuffer())
            rb->refreshPropertyObject();
    }
};

/** "global_mod": one modulator of a global modulator container (runtime kind 4, hash 1), the
    slot chosen by "Index", through the target-mode stage of "Mode" with "Value" and
    "Intensity" (each smoothed over 20 ms): a normalised modulation source, and with
    "ProcessSignal" written into the first channel.

    Config is the pickup's configuration: the node's own (a Mode parameter and a display), or
    one of the matrix node's inner pickups (a fixed mode, no display).

    Parameters: "Index", "Value", "ProcessSignal", "Mode", "Intensity".
*/
template <int NV, typename Config = modulation::config::dynamic_internal>
class global_mod : public indexable_mod_base<NV, 1, Config, 4>
{
public:
    global_mod() : indexable_mod_base<NV, 1, Config, 4> ("global_mod")
    {
        // The node's own Value and Intensity start at their defaults; the matrix node's
        // pickups start at 0 and take their targets from the matrix node.
        if constexpr (Config::fixedMode < 0)
        {
            this->template setSmootherTarget<0> (1.0f);
            this->template setSmootherTarget<1> (1.0f);
        }
    }

    static juce::String getDescription()            { return {}; }

    void setValue (double v) noexcept               { this->template setSmootherTarget<0> ((float) juce::jlimit (-1.0, 1.0, v)); }
    void setIntensity (double v) noexcept           { this->template setSmootherTarget<1> ((float) juce::jlimit (-1.0, 1.0, v)); }
    void setProcessSignal (double v) noexcept       { this->processSignal = v > 0.5; }
    void setMode (double v) noexcept                { this->mode = kobu::ParameterLimits::toInt (std::nearbyint (v)); }

    template <int P>
    void setParameter (double v) noexcept
    {
        if constexpr (P == 0)      this->setIndex (v);
        else if constexpr (P == 1) setValue (v);
        else if constexpr (P == 2) setProcessSignal (v);
        else if constexpr (P == 3) setMode (v);
        else if constexpr (P == 4) setIntensity (v);
    }

    void createParameters (juce::Array<parameter::Definition>& list)
    {
        parameter::DefinitionBuilder<global_mod> b (*this, list);
        b.template add<0> ("Index", 0.0f, 16.0f, 1.0f, 1.0f, 0.0f);
        b.template add<1> ("Value", 0.0f, 1.0f, 0.0f, 1.0f, 1.0f);
        b.template addWithNames<2> ("ProcessSignal", { "Disabled", "Enabled" }, 0.0f);
        b.template addWithNames<3> ("Mode", { "Gain", "Unipolar", "Bipolar" }, 0.0f);
        b.template add<4> ("Intensity", -1.0f, 1.0f, 0.0f, 1.0f, 1.0f);
    }
};

} // namespace vantra::core
