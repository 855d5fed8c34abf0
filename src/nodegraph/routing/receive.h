#pragma once

#include "nodegraph/parameter/DefinitionBuilder.h"
#include "nodegraph/routing/dynamic_cable.h"

#include <cmath>

namespace vantra::routing
{

/** "receive": adds the content of the cable of the send it is connected to, times its
    "Feedback" (0 ... 1, default 0), to its signal.

    Unconnected, it reads its own empty cable and adds nothing. Placed after its send in the
    processing order it hears the send's block of the same pass; placed before it, the block
    written one prepared block size earlier, which is how a network closes a feedback loop.

    The 256-voice form keeps a feedback per voice.
*/
template <int NV, typename CableType>
class receive : public receive_base
{
public:
    receive() : receive_base ("receive")
    {
        initialiseCablePointer (nullCable);
    }

    ~receive() override
    {
        releaseCable();
    }

    static constexpr bool isPolyphonic()                    { return NV > 1; }
    static juce::String getDescription()                    { return "A signal target for a send node with adjustable feedback"; }

    juce::uint32 getColour() const override
    {
        return isConnected() ? currentCable().getColour() : 0;
    }

    cable::cable_base& getNullCable() override              { return nullCable; }

    bool canRead (const cable::cable_base& c) const override
    {
        return dynamic_cast<const CableType*> (&c) != nullptr;
    }

    float getFeedback() const override                      { return const_cast<PolyData<float, NV>&> (feedback)[0]; }

    /** The feedback of the rendered voice (every voice outside one), clamped to 0 ... 1; a
        value that is not a number counts as 0.
    */
    void setFeedback (double value) noexcept
    {
        const auto f = std::isnan (value) ? 0.0f : (float) juce::jlimit (0.0, 1.0, value);
        feedback.forEach ([f] (float& slot) { slot = f; });
    }

    template <int P>
    void setParameter (double value) noexcept
    {
        if constexpr (P == 0)
            setFeedback (value);
    }

    void createParameters (juce::Array<parameter::Definition>& list)
    {
        parameter::DefinitionBuilder<receive> b (*this, list);
        b.template add<0> ("Feedback", 0.0f, 1.0f, 0.0f, 1.0f, 0.0f);
    }

    void prepare (const PrepareSpecs& specs)
    {
        lastSpecs = specs;
        nullCable.prepare (specs);
        feedback.prepare (specs);

        if (isConnected())
            getConnectedCable()->validate (specs);
    }

    void reset()
    {
        ReadScope scope (*this);
        getConnectedCable()->reset();
    }

    void process (ProcessData& d) noexcept
    {
        ReadScope scope (*this);
        currentCable().addTo (d, feedback.get());
    }

    template <typename FrameType>
    void processFrame (FrameType& frame) noexcept
    {
        ReadScope scope (*this);
        currentCable().addToFrame (frame, feedback.get());
    }

    const PrepareSpecs& getLastSpecs() const noexcept       { return lastSpecs; }

private:
    /** The cable read now; it is always set (to the empty cable when unconnected) and of
        CableType (pointAt() takes no other type).
    */
    CableType& currentCable() const noexcept
    {
        return static_cast<CableType&> (*getConnectedCable());
    }

    PolyData<float, NV> feedback;
    PrepareSpecs lastSpecs;
    CableType nullCable;
};

/** The receive object of a "routing.receive" node of a network's graph; null for other nodes. */
receive_base* getReceiveOfNode (NodeBase& node);

} // namespace vantra::routing
