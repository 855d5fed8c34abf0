#pragma once

#include "nodegraph/data/DisplayBufferBase.h"
#include "nodegraph/mothernode.h"

namespace vantra::envelope::pimpl
{

/** The part of the attack/release envelope that does not depend on the voice count: the
    per-voice state with its tick, the three values the display draws (attack ms, release ms,
    curve) and the display notices.

    The display buffer of the node carries a PropertyObject (kind 2001): one channel of 1024
    samples into which every read computes the curve from the display values. No audio is
    written into the ring; the gate position travels as the ring's display index.
*/
class simple_ar_base : public mothernode,
                       public data::display_buffer_base<true>
{
public:
    /** The property-object kind of an attack/release display buffer. */
    static constexpr int displayPropertyType = 2001;

    /** The length of the display curve. */
    static constexpr int displayLength = 1024;

    /** ln (0.01): a one-pole coefficient exp (ln (0.01) / samples) covers 99 % of a step. */
    static constexpr double logOfOnePercent = -4.605170185988091;

    enum DisplayIndex
    {
        AttackIndex = 0,
        ReleaseIndex,
        CurveIndex,
        GateIndex
    };

    /** The envelope of one voice: a linear ramp and a one-pole, mixed by the curve. */
    struct State
    {
        float attackMs = 10.0f;
        float releaseMs = 10.0f;
        double sampleRate = -1.0;
        double attackCoefficient = -1.0;
        double releaseCoefficient = -1.0;
        double smoothedValue = 0.0;
        float targetValue = 0.0f;
        float lastValue = 0.0f;
        double rampValue = 0.0;
        bool isActive = false;
        bool isSmoothing = false;
        double attackStep = 0.0;
        double releaseStep = 0.0;
        float curve = 0.0f;

        /** The coefficients (when prepared) and the ramp steps from the times. */
        void recalculate() noexcept;

        /** One sample; a settled state returns its target without computing. */
        float tick() noexcept;

        /** Opens (1.0) or closes (0.0) the gate unless it is so already. */
        void setGate (bool on) noexcept;

        /** Zeroes the values and flags; times, rate, coefficients, steps and curve stay. */
        void comeToRest() noexcept;
    };

    /** The display curve of an attack/release envelope, computed at every read. */
    class PropertyObject : public kobu::SimpleRingBuffer::PropertyObject
    {
    public:
        PropertyObject (kobu::SimpleRingBuffer* buffer, simple_ar_base* node);
        ~PropertyObject() override;

        int getClassIndex() const override              { return displayPropertyType; }

        /** "BufferLength" becomes 1024 and "NumChannels" 1; returns whether it changed. */
        bool validateInt (const juce::Identifier& id, int& value) const override;

        /** Channel 0 takes the curve for the node's display values (nothing once the node
            is gone).
        */
        void transformReadBuffer (juce::AudioSampleBuffer& b) override;

        simple_ar_base* getNode() const noexcept        { return node.get(); }

    private:
        juce::WeakReference<simple_ar_base> node;
    };

    simple_ar_base();
    ~simple_ar_base() override;

    void requestPropertyType (kobu::SimpleRingBuffer& buffer) override;

    /** Connects the ring and gives it this node's property object. */
    void setExternalData (const brel::ExternalData& newData, int slotIndex) override;

    /** Stores a display value (attack, release, curve) and posts its index as a content
        change, or posts the gate as the ring's display index. Posting needs a ring; it never
        waits or allocates.
    */
    void setDisplayValue (int index, double value) noexcept;

    /** The 1024-point curve for attack a ms, release r ms and curve c. */
    static void computeDisplayCurve (double a, double r, double c, float* dest, int numSamples) noexcept;

    double getDisplayValue (int index) const noexcept   { return displayValues[juce::jlimit (0, 2, index)]; }

protected:
    double displayValues[3] {};

private:
    JUCE_DECLARE_WEAK_REFERENCEABLE (simple_ar_base)
    JUCE_DECLARE_NON_COPYABLE (simple_ar_base)
};

} // namespace vantra::envelope::pimpl
