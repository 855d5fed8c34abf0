#pragma once

#include "nodegraph/container/chain.h"
#include "nodegraph/container/split.h"
#include "nodegraph/control/faders/FadeLaws.h"
#include "nodegraph/control/multi_parameter.h"
#include "nodegraph/control/multilogic/bipolar.h"
#include "nodegraph/control/resetter.h"
#include "nodegraph/control/smoothed_parameter.h"
#include "nodegraph/control/smoothers/low_pass.h"
#include "nodegraph/control/xfader.h"
#include "nodegraph/core/gain.h"
#include "nodegraph/core/oscillator.h"
#include "nodegraph/core/peak.h"
#include "nodegraph/dynamics/envelope_follower.h"
#include "nodegraph/jdsp/jdelay_base.h"
#include "nodegraph/math/OpNode.h"
#include "nodegraph/parameter/chain.h"
#include "nodegraph/parameter/empty.h"
#include "nodegraph/parameter/from0To1.h"
#include "nodegraph/parameter/from0To1_inv.h"
#include "nodegraph/parameter/list.h"
#include "nodegraph/parameter/plain.h"
#include "nodegraph/ranges/Identity.h"
#include "nodegraph/ranges/Skewed.h"
#include "nodegraph/wrap/control_rate.h"
#include "nodegraph/wrap/fix.h"
#include "nodegraph/wrap/frame_x.h"
#include "nodegraph/wrap/mod.h"
#include "nodegraph/wrap/no_data.h"

/** "Wobble": a stereo vibrato. A sine LFO moves the read position of a short delay line
    around 25 ms, which bends the pitch of both channels up and down together. There is no dry
    path: the output is the delayed signal alone.

    The network runs frame by frame (a block's control path runs ahead of its audio, with the
    same numbers: see process()). For each frame:
    1. a gain raises the input by 7 dB (fading in from silence over 20 ms after a reset);
    2. at control rate, an envelope follower follows the constant 0.5 with "FadeTime" as its
       attack and release, and a linear crossfader hands the envelope to the output
       multiplier, so after every reset the output fades in from 0 to 0.5; a low-pass
       smoother (1 s) moves the depth towards 2 (1 - "ShiftAmount") - 1;
    3. at control rate, the LFO ("Wobble" Hz, gain 0.392, phase 0.64334) mapped to 0 ... 1
       feeds a bipolar depth mixer (gamma 1.39119) whose output times 50 ms is the delay
       time: 25 ms at rest, 25 +- 6.794 ms at full depth;
    4. the delay line (linear interpolation, limit 199.987 ms) and the multiplier.

    "ShiftAmount" 0.5 leaves the delay at 25 ms; 0 and 1 give the full swing with opposite
    signs. A note-on sets the LFO to the note's pitch until "Wobble" is set again.

    Parameters: 0 "ShiftAmount" (0 ... 1, default 0.48592), 1 "FadeTime" (0 ... 1000 ms,
    default 36.6), 2 "Wobble" (0 ... 20 Hz, default 0.7).
*/
namespace Wobble_impl
{

namespace Wobble_t_parameters
{
    using ShiftAmountRange = vantra::ranges::Skewed<0.0, 1.0>;
}

using smoothed_parameter_modRange = vantra::ranges::Skewed<-1.0, 1.0>;
using bipolar_modRange = vantra::ranges::Skewed<0.0, 50.0>;

template <int NV>
struct graph
{
    using Gain = vantra::core::gain<NV>;
    using Oscillator = vantra::wrap::no_data<vantra::core::oscillator<NV>>;
    using Delay = vantra::jdsp::jdelay_base<vantra::jdsp::InlineLinearDelayLine, NV>;
    using Multiplier = vantra::math::OpNode<vantra::math::Operations::mul, NV>;
    using ToModulation = vantra::math::OpNode<vantra::math::Operations::sig2mod, NV>;
    using Follower = vantra::wrap::no_data<vantra::dynamics::envelope_follower<NV>>;
    using Peak = vantra::wrap::no_data<vantra::core::peak>;

    using DepthMixer = vantra::control::multi_parameter<NV, vantra::parameter::from0To1<Delay, 1, bipolar_modRange>,
                                                        vantra::control::multilogic::bipolar>;

    using Fader = vantra::control::xfader<vantra::parameter::list<vantra::parameter::empty,
                                                                  vantra::parameter::plain<Multiplier, 0>>,
                                          vantra::faders::linear>;

    using Resetter = vantra::control::resetter<vantra::parameter::plain<Oscillator, 3>>;
    using DepthSmoother = vantra::control::smoothed_parameter_pimpl<NV, vantra::smoothers::low_pass<NV>, true>;

    using FollowerOutput = vantra::wrap::mod<vantra::parameter::plain<Fader, 0>, Follower>;
    using DepthOutput = vantra::wrap::mod<vantra::parameter::from0To1<DepthMixer, 1, smoothed_parameter_modRange>, DepthSmoother>;
    using PeakOutput = vantra::wrap::mod<vantra::parameter::plain<DepthMixer, 0>, Peak>;

    using FadeChain = vantra::container::chain<vantra::parameter::empty,
                                               vantra::wrap::fix<1, ToModulation>,
                                               FollowerOutput, Fader, Resetter, DepthOutput>;

    using LfoChain = vantra::container::chain<vantra::parameter::empty,
                                              vantra::wrap::fix<1, Oscillator>,
                                              ToModulation, PeakOutput, DepthMixer>;

    using DelayChain = vantra::container::chain<vantra::parameter::empty,
                                                vantra::wrap::fix<2, vantra::wrap::control_rate<LfoChain>>,
                                                Delay, Multiplier>;

    using DelaySplit = vantra::container::split<vantra::parameter::empty, vantra::wrap::fix<2, DelayChain>>;

    using FrameChain = vantra::container::chain<vantra::parameter::empty,
                                                vantra::wrap::fix<2, Gain>,
                                                vantra::wrap::control_rate<FadeChain>,
                                                DelaySplit>;

    using Parameters = vantra::parameter::list<
        vantra::parameter::from0To1_inv<DepthSmoother, 0, Wobble_t_parameters::ShiftAmountRange>,
        vantra::parameter::chain<vantra::ranges::Identity, vantra::parameter::plain<Follower, 0>, vantra::parameter::plain<Follower, 1>>,
        vantra::parameter::plain<Oscillator, 1>>;

    using Root = vantra::container::chain<Parameters, vantra::wrap::fix<2, vantra::wrap::fix<2, vantra::wrap::frame_x<2, FrameChain>>>>;
};

template <int NV>
struct instance : public graph<NV>::Root
{
    using Graph = graph<NV>;

    static constexpr int32_t parameterDescriptors[] =
    {
        0x005c, 0x0000, 0x0000, 0x6853, 0x6669, 0x4174, 0x6f6d, 0x6e75, 0x0074, 0x0000,
        0x0000, 0x0000, 0x8000, 0x193f, 0xf8ca, 0x003e, 0x8000, 0x003f, 0x0000, 0x5c00,
        0x0100, 0x0000, 0x4600, 0x6461, 0x5465, 0x6d69, 0x0065, 0x0000, 0x0000, 0x0000,
        0x7a00, 0x6644, 0x1266, 0x6942, 0x6cee, 0xcd3e, 0xcccc, 0x5c3d, 0x0200, 0x0000,
        0x5700, 0x626f, 0x6c62, 0x0065, 0x0000, 0x0000, 0x0000, 0xa000, 0x3341, 0x3333,
        0x003f, 0x8000, 0x0a3f, 0x23d7, 0x003c, 0x0000,
    };

    static constexpr int32_t modulationProperties[] =
    {
        0x003a, 0x0000, 0x0000, 0x0000, 0x0000, 0x0000, 0x0000, 0x0000, 0x0000, 0x0000,
        0x0000, 0x0000, 0x0000, 0x0000, 0x0000, 0x0000, 0x0000, 0x0000, 0x0000, 0x0000,
        0x0000, 0x0000, 0x0000, 0x0000, 0x0000,
    };

    static constexpr bool hasTail()                 { return true; }

    static constexpr double inputGainDecibels = 7.0;
    static constexpr double lfoPhase = 0.64334;
    static constexpr double lfoGain = 0.392;
    static constexpr double depthGamma = 1.39119;
    static constexpr double delayLimitMilliseconds = 199.987;

    instance()
    {
        auto& follower = getFollowerOutput();
        auto& depth = getDepthOutput();
        auto& peak = getPeakOutput();

        // The connections.
        this->template getParameter<0>().connect (depth.getObject());
        this->template getParameter<1>().template getParameter<0>().connect (follower.getObject());
        this->template getParameter<1>().template getParameter<1>().connect (follower.getObject());
        this->template getParameter<2>().connect (getOscillator());
        follower.getParameter().connect (getFader());
        getFader().getParameter().template getParameter<1>().connect (getMultiplier());
        getResetter().getParameter().connect (getOscillator());
        depth.getParameter().connect (getDepthMixer());
        peak.getParameter().connect (getDepthMixer());
        getDepthMixer().getParameter().connect (getDelay());

        // The nodes' own settings.
        auto& gain = getInputGain();
        gain.setGain (inputGainDecibels);
        gain.setSmoothing (20.0);

        follower.getObject().setProcessSignal (1.0);

        auto& lfo = getOscillator();
        lfo.reset();
        lfo.setGate (1.0);

        auto& smoother = depth.getObject();
        smoother.template setParameter<1> (1000.0);
        smoother.template setParameter<2> (1.0);

        lfo.setPitchMultiplier (1.0);
        lfo.setPhase (lfoPhase);
        lfo.setGain (lfoGain);

        getDepthMixer().template setParameter<2> (depthGamma);
        getDelay().setLimit (delayLimitMilliseconds);

        // The parameter defaults.
        this->template setParameter<0> ((double) 0.4859168827533722f);
        this->template setParameter<1> (36.6);
        this->template setParameter<2> (0.7);
    }

    //==============================================================================
    /** A block of two or more channels runs in two passes over runs of up to
        framesPerPass frames: first the control path of every frame of the run (the fade and
        the LFO, which read no audio), keeping each frame's posted delay and output multiplier,
        then the audio of the run, frame by frame, through the input gain, the delay with the
        frame's delay and the multiplier with the frame's factor.

        Every node receives the same calls, in the same order, as in the frame loop, and the
        two paths meet only in those two values per frame, so the output is the same, sample
        for sample; but the LFO's power, which each frame's delay waits for in the frame loop,
        no longer stands between one frame's audio and the next. Any other block (one channel,
        or a delay that takes no frames) runs the frame loop.
    */
    template <typename PD>
    void process (PD& data) noexcept
    {
        if constexpr (NV == 1)
        {
            if (data.numChannels >= 2 && getDelay().template canProcessFrame<2>())
            {
                for (int start = 0; start < data.numSamples; start += framesPerPass)
                {
                    const auto numFrames = juce::jmin (framesPerPass, data.numSamples - start);
                    runControlPath (numFrames);
                    runAudioPath (data.channels[0] + start, data.channels[1] + start, numFrames);
                }

                return;
            }
        }

        Graph::Root::process (data);
    }

    //==============================================================================
    typename Graph::FrameChain& getFrameChain() noexcept    { return this->template get<0>().getObject().getObject().getObject(); }
    typename Graph::Gain& getInputGain() noexcept           { return getFrameChain().template get<0>().getObject(); }
    typename Graph::FadeChain& getFadeChain() noexcept      { return getFrameChain().template get<1>().getObject(); }
    typename Graph::DelayChain& getDelayChain() noexcept    { return getFrameChain().template get<2>().template get<0>().getObject(); }
    typename Graph::LfoChain& getLfoChain() noexcept        { return getDelayChain().template get<0>().getObject().getObject(); }

    typename Graph::FollowerOutput& getFollowerOutput() noexcept { return getFadeChain().template get<1>(); }
    typename Graph::Fader& getFader() noexcept              { return getFadeChain().template get<2>(); }
    typename Graph::Resetter& getResetter() noexcept        { return getFadeChain().template get<3>(); }
    typename Graph::DepthOutput& getDepthOutput() noexcept  { return getFadeChain().template get<4>(); }

    typename Graph::Oscillator& getOscillator() noexcept    { return getLfoChain().template get<0>().getObject(); }
    typename Graph::PeakOutput& getPeakOutput() noexcept    { return getLfoChain().template get<2>(); }
    typename Graph::DepthMixer& getDepthMixer() noexcept    { return getLfoChain().template get<3>(); }

    typename Graph::Delay& getDelay() noexcept              { return getDelayChain().template get<1>(); }
    typename Graph::Multiplier& getMultiplier() noexcept    { return getDelayChain().template get<2>(); }

    /** The most frames that one pass of process() covers. */
    static constexpr int framesPerPass = 128;

private:
    /** The control steps of each frame, in the frame loop's order, each frame's posted delay
        and multiplier kept for the audio pass.

        The LFO's oscillator and its conversion to 0 ... 1 reach nothing that the fade chain
        touches, so they run first for every frame; the powers that the depth mixer will take
        of those values are then computed together (the calls overlap, where one frame after
        another each waits for its own), and each is handed to the mixer just before its frame
        asks for it. Then, frame by frame, the fade chain and the rest of the LFO chain.
    */
    void runControlPath (int numFrames) noexcept
    {
        auto& fade = getFrameChain().template get<1>();
        auto& lfoChain = getLfoChain();
        auto& lfo = lfoChain.template get<0>();
        auto& toModulation = lfoChain.template get<1>();
        auto& peak = getPeakOutput();
        auto& mixer = getDepthMixer();
        auto& delay = getDelay();
        auto& multiplier = getMultiplier();

        for (int i = 0; i < numFrames; ++i)
        {
            vantra::span<1> frame { 0.0f };
            lfo.processFrame (frame);
            toModulation.processFrame (frame);
            lfoValues[(size_t) i] = frame[0];
        }

        auto& logic = mixer.getLogic (0);
        const auto gamma = logic.gamma;
        const auto curved = ! (gamma == 1.0);

        if (curved)
        {
            // The distance that the mixer will curve: the frame's peak (its magnitude), which
            // becomes the mixer's value, from the centre, doubled.
            for (int i = 0; i < numFrames; ++i)
                distances[(size_t) i] = std::abs (2.0 * ((double) std::abs (lfoValues[(size_t) i]) - 0.5));

            for (int i = 0; i < numFrames; ++i)
                powers[(size_t) i] = std::pow (distances[(size_t) i], gamma);
        }

        vantra::span<2> unused {};

        for (int i = 0; i < numFrames; ++i)
        {
            fade.processFrame (unused);

            if (curved)
                logic.setKnownPower (distances[(size_t) i], gamma, powers[(size_t) i]);

            vantra::span<1> frame { lfoValues[(size_t) i] };
            peak.processFrame (frame);
            mixer.processFrame (frame);

            postedDelays[(size_t) i] = delay.getPostedDelay();
            multipliers[(size_t) i] = multiplier.getValue (0);
        }
    }

    /** The audio steps of each frame, in the frame loop's order, with the frame's values. */
    void runAudioPath (float* left, float* right, int numFrames) noexcept
    {
        auto& gain = getInputGain();
        auto& delay = getDelay();

        for (int i = 0; i < numFrames; ++i)
        {
            vantra::span<2> frame { left[i], right[i] };
            gain.processFrame (frame);
            delay.processFrame (frame, postedDelays[(size_t) i]);

            for (auto& s : frame)
                vantra::math::Operations::mul::applySample (s, multipliers[(size_t) i]);

            left[i] = frame[0];
            right[i] = frame[1];
        }
    }

    std::array<float, (size_t) framesPerPass> lfoValues {}, postedDelays {}, multipliers {};
    std::array<double, (size_t) framesPerPass> distances {}, powers {};
};

} // namespace Wobble_impl
