#pragma once

#include "nodegraph/envelope/ui/envelope_display_base.h"
#include "nodegraph/ui/simple_visualiser.h"

#include <juce_audio_basics/juce_audio_basics.h>

namespace vantra::envelope::dynamic
{

/** The display of the attack/release envelope ("envelope.simple_ar"): its curve (the
    1024-point curve that the display buffer computes from the node's attack, release and
    curve at every read) with a vertical marker at the envelope's current value, and the CV
    and Gate handles in a column to the right.

    The marker sits where the curve first reaches the CV value while the gate is on (the
    attack side, or the top of the attack while the envelope is held at 1) and where it last
    has it once the gate is off (the release side). It only reads the node. Message thread.
*/
class env_display : public envelope_display_base
{
public:
    static constexpr int defaultWidth = 300;
    static constexpr int defaultHeight = 84;

    /** The curve with its marker, redrawn at every tick of its own timer. */
    class visualiser : public simple_visualiser
    {
    public:
        explicit visualiser (kobu::PooledUIUpdater* updater) : simple_visualiser (updater) {}

        void rebuildPath (juce::Path& valuePath) override;

        env_display* owner = nullptr;

    private:
        juce::AudioSampleBuffer curve;
    };

    env_display (EnvelopeType* envelope, kobu::PooledUIUpdater* updater);
    ~env_display() override;

    /** The editor factory of the node: made for its display-buffer holder. */
    static juce::Component* createExtraComponent (void* displayBufferHolder, kobu::PooledUIUpdater* updater);

    void timerCallback() override {}
    void resized() override;

    visualiser& getVisualiser() noexcept                    { return display; }

    /** The path for a curve, the CV value and the gate's display value (see the class
        comment); x is the curve's sample index, y 1 - value.
    */
    static void buildCurvePath (juce::Path& p, const float* values, int numValues, double cv, double gate);

private:
    visualiser display;

    JUCE_DECLARE_NON_COPYABLE (env_display)
};

} // namespace vantra::envelope::dynamic
