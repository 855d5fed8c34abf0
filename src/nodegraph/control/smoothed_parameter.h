#pragma once

#include "nodegraph/control/pimpl/templated_mode.h"
#include "nodegraph/control/smoothers/dynamic.h"
#include "nodegraph/core/ProcessData.h"
#include "nodegraph/core/polyphonic_base.h"
#include "nodegraph/mothernode.h"
#include "nodegraph/parameter/DefinitionBuilder.h"

namespace vantra::control
{

/** The part of a smoothed parameter node that its editor reaches: the smoother. */
class smoothed_parameter_base : public mothernode
{
public:
    ~smoothed_parameter_base() override = default;

    virtual smoothers::base* getSmootherObject() = 0;
};

//==============================================================================
/** A modulation source that sends a smoothed copy of its "Value": each processed block (or
    frame) takes one smoother step, and the new value goes out when it differs from the last
    one (a reset sends it in any case). The audio passing through is not changed.

    SmootherType is smoothers::dynamic<NV> in networks that run from their description (the
    smoother follows the node's "Mode" property) or a fixed smoother in a compiled network.
    IsScaled picks the node id: "smoothed_parameter" (the output is a normalised value) or
    "smoothed_parameter_unscaled" (the output and "Value" are raw values); both process in
    exactly the same way.

    The output is collected through handleModulation(); the wrapper (InterpretedModNode, or
    wrap::mod in a compiled network) sends it. With 256 voices each voice smooths its own
    target, while the output is shared: it follows the voice processed last.

    Parameters: "Value", "SmoothingTime" (ms), "Enabled" (off: the output holds still; on:
    the smoother jumps to its target).
*/
template <int NV, typename SmootherType, bool IsScaled>
class smoothed_parameter_pimpl : public pimpl::templated_mode,
                                 public polyphonic_base,
                                 public smoothed_parameter_base
{
public:
    static constexpr int NumVoices = NV;

    static const juce::Identifier& getStaticId()
    {
        static const juce::Identifier id (IsScaled ? "smoothed_parameter" : "smoothed_parameter_unscaled");
        return id;
    }

    smoothed_parameter_pimpl()
        : templated_mode (getStaticId(), "smoothers"),
          polyphonic_base (getStaticId())
    {
        if constexpr (! IsScaled)
        {
            // The unscaled parameter is entered with the first listing only, so that the
            // registry does not grow with every node made.
            if (! NodePropertyRegistry::hasProperty (getStaticId(), "UseUnnormalisedModulation"))
            {
                NodePropertyRegistry::addNodeWithProperty (getStaticId(), "UseUnnormalisedModulation");
                NodePropertyRegistry::addUnscaledParameter (getStaticId(), "Value");
            }
        }

        NodePropertyRegistry::addNodeWithProperty (getStaticId(), "TemplateArgumentIsPolyphonic");
    }

    static constexpr bool isPolyphonic()            { return NV > 1; }
    static juce::String getDescription()            { return "Smoothes an incoming modulation signal"; }

    smoothers::base* getSmootherObject() override   { return &smoother; }

    //==============================================================================
    void prepare (PrepareSpecs specs) noexcept      { smoother.prepare (specs); }

    void reset() noexcept
    {
        smoother.reset();
        outputValue = smoother.get();
        outputChanged = true;
    }

    template <typename PD>
    void process (PD&) noexcept                     { step(); }

    template <typename FD>
    void processFrame (FD&) noexcept                { step(); }

    void initialise (void* ownerNode)               { smoother.initialise (static_cast<ObjectWithValueTree*> (ownerNode)); }

    /** True once after the output changed (or was reset), with the output value. */
    bool handleModulation (double& v) noexcept
    {
        if (! outputChanged)
            return false;

        outputChanged = false;
        v = (double) outputValue;
        return true;
    }

    //==============================================================================
    template <int P>
    void setParameter (double v) noexcept
    {
        if constexpr (P == 0)
        {
            smoother.set (v);
        }
        else if constexpr (P == 1)
        {
            smoother.setSmoothingTime (v);
        }
        else if constexpr (P == 2)
        {
            smoother.enabled = v > 0.5;

            if (smoother.enabled)
                smoother.reset();
        }
    }

    void createParameters (juce::Array<parameter::Definition>& list)
    {
        parameter::DefinitionBuilder<smoothed_parameter_pimpl> b (*this, list);
        b.template add<0> ("Value", 0.0f, 1.0f, 0.0f, 1.0f, 0.0f);
        b.template add<1> ("SmoothingTime", 0.1f, 1000.0f, 0.1f, 1.0f, 100.0f, "Time");
        b.template addWithNames<2> ("Enabled", { "Off", "On" }, 1.0f);
    }

    SmootherType smoother;

private:
    void step() noexcept
    {
        const auto v = smoother.advance();

        if (v != outputValue)   // also when either is not a number
        {
            outputValue = v;
            outputChanged = true;
        }
    }

    bool outputChanged = false;
    float outputValue = 0.0f;
};

} // namespace vantra::control
