#pragma once

#include <cmath>

namespace vantra::envelope::pimpl
{

/** The stage machine of one voice of the flexible AHDSR envelope: attack, hold, decay,
    sustain and release, with curved attack, decay and release segments, in one of three
    playback modes.

    - Trigger: attack, hold, decay and release run without waiting for a release.
    - Note: waits at the sustain level until the release.
    - Loop: attack to release over and over while the key is held; ends after the release
      that follows the key's release. A loop whose every stage time is 0 ends (done) instead
      of searching again.

    Each stage has a time in samples (0 skips it), a level it moves to or holds and a curve
    exponent (1 straight, above 1 a slow start x^c, below 1 a fast start 1 - (1 - x)^(1/c)).
    Levels and curves glide over the ramp length set by prepare (20 ms), and only while their
    stage runs. tick() gives the next sample; it allocates nothing and calls one power function
    per curved sample.
*/
struct flex_ahdsr_state
{
    enum Stage { Idle = 0, Attack, Hold, Decay, Sustain, Release, Done, numStages = Done };
    enum Mode { Trigger = 0, Note, Loop };

    /** A value that glides to its target in a fixed number of steps (none: it jumps). */
    struct RampedValue
    {
        float current = 0.0f, target = 0.0f, step = 0.0f, stepFactor = 0.0f;
        int steps = 0, stepsLeft = 0;

        void setSteps (int numSteps) noexcept
        {
            steps = numSteps > 0 ? numSteps : 0;
            stepFactor = steps > 0 ? 1.0f / (float) steps : 0.0f;
        }

        void setTarget (float t) noexcept
        {
            target = t;

            if (steps == 0)
            {
                current = t;
                return;
            }

            step = (target - current) * stepFactor;
            stepsLeft = steps;
        }

        void advance() noexcept
        {
            if (stepsLeft > 0)
            {
                current += step;
                --stepsLeft;
            }
        }

        void snap() noexcept
        {
            current = target;
            step = 0.0f;
            stepsLeft = 0;
        }

        void init (float v) noexcept                { current = target = v; step = 0.0f; stepsLeft = 0; }
    };

    struct StageRecord
    {
        RampedValue curve, level;
        float time = 0.0f;
    };

    flex_ahdsr_state() noexcept
    {
        const float levels[numStages] = { 0.0f, 1.0f, 1.0f, 0.5f, 0.5f, 0.0f };

        for (int i = 0; i < numStages; ++i)
        {
            records[i].curve.init (1.0f);
            records[i].level.init (levels[i]);
        }
    }

    /** The curve exponent of a curve setting in 0 ... 1: 2^((v - 0.5) * 8). */
    static float curveExponent (double v) noexcept  { return (float) std::exp2 ((v - 0.5) * 8.0); }

    /** The curve setting of an exponent (the inverse of curveExponent()). */
    static float curveSetting (float exponent) noexcept { return std::log2 (exponent) / 8.0f + 0.5f; }

    /** f(x) for the exponent c. */
    static float shape (float x, float c) noexcept
    {
        if (std::abs (c - 1.0f) < 0.01f)
            return x;

        if (c > 1.0f)
            return std::pow (x, c);

        if (c < 1.0f)
            return 1.0f - std::pow (1.0f - x, 1.0f / c);

        return x; // NaN
    }

    /** Active: started, not done, and produced its first sample. */
    bool isActive() const noexcept                  { return stage != Idle && stage != Done && ! notYetRun; }

    /** Whether the outputs count the envelope as active when a block or frame starts: its own
        test, or still active when it ended outside processing (a release of time 0) while the
        gate was last sent open, so that the gate closes.
    */
    bool wasActive() const noexcept
    {
        return isActive() || (gateOpen && (stage == Idle || stage == Done));
    }

    /** The position a display shows: the stage plus the fraction run through it. */
    float getDisplayPosition() const noexcept
    {
        return stageLength > 0.0f ? (float) stage + position / stageLength : (float) stage;
    }

    void setRampSteps (int steps) noexcept
    {
        for (auto& r : records)
        {
            r.curve.setSteps (steps);
            r.curve.snap();
            r.level.setSteps (steps);
            r.level.snap();
        }
    }

    void snapAll() noexcept
    {
        for (auto& r : records)
        {
            r.curve.snap();
            r.level.snap();
        }
    }

    /** Back to rest (reset): idle at 0; mode, key and first-run flags stay. */
    void rest() noexcept
    {
        lastOutput = startValue = position = 0.0f;
        snapAll();
        stage = Idle;
        gateOpen = false;
    }

    //==============================================================================
    void setSustain (float s) noexcept
    {
        records[Decay].level.setTarget (s);
        records[Sustain].level.setTarget (s);
        const float peak = std::fmax (s, attackLevel);
        records[Attack].level.setTarget (peak);
        records[Hold].level.setTarget (peak);
    }

    void setAttackLevel (float v) noexcept
    {
        attackLevel = v;
        const float peak = std::fmax (v, records[Sustain].level.target);
        records[Attack].level.setTarget (peak);
        records[Hold].level.setTarget (peak);
    }

    //==============================================================================
    /** A note start: from wherever the envelope is, into the first stage with a time. */
    void start() noexcept
    {
        keyHeld = true;
        notYetRun = true;

        if (records[Attack].time != 0.0f)
        {
            enter (Attack, lastOutput);
            return;
        }

        records[Attack].curve.snap();
        records[Attack].level.snap();
        enterNext (Hold, records[Attack].level.target);
    }

    /** A release: into the release stage from the current value. Nothing happens once the
        envelope is done or while it releases already; an idle envelope (never started, or
        reset) runs the release stage from its last output, 0.
    */
    void release() noexcept
    {
        keyHeld = false;

        if (stage == Release || stage == Done)
            return;

        stage = Release;
        position = 0.0f;
        startValue = lastOutput;

        if (records[Release].time != 0.0f)
        {
            stageLength = records[Release].time;
        }
        else
        {
            records[Release].curve.snap();
            records[Release].level.snap();
            stage = Done;
            startValue = 0.0f;
        }
    }

    /** The next sample of the envelope. */
    float tick() noexcept
    {
        if (stage == Idle || stage == Done)
            return 0.0f;

        if (stage != Sustain && ! (stageLength > 0.0f))
            return 0.0f;

        notYetRun = false;

        auto& r = records[stage];
        const float level = r.level.current;
        r.level.advance();

        float output = level;

        if (stage == Attack || stage == Decay || stage == Release)
        {
            const float x = std::fmin (std::fmax (position / stageLength, 0.0f), 1.0f);
            const float c = r.curve.current;
            r.curve.advance();
            const float f = shape (x, c);
            output = level * f + (1.0f - f) * startValue;
        }

        lastOutput = output;

        if (stage == Sustain)
        {
            if (mode == Note)
                return output;

            enterNext (Release, output);
            return output;
        }

        position += 1.0f;

        if (position <= stageLength)
            return output;

        enterNext (stage + 1, output);
        return output;
    }

    int mode = Note;
    int stage = Idle;
    StageRecord records[numStages];
    float position = 0.0f;
    float stageLength = 0.0f;
    float lastOutput = 0.0f;
    float startValue = 0.0f;
    float attackLevel = 1.0f;
    bool keyHeld = false;
    bool notYetRun = true;
    bool gateOpen = false;      ///< the active flag the outputs last reported

private:
    void enter (int b, float v) noexcept
    {
        startValue = v;
        stage = b;
        stageLength = records[b].time;
        position = 0.0f;
    }

    /** The next-stage search from candidate b with the carried value v: zero-time stages are
        passed over (their ramps snapped, their level carried), a zero-time sustain is held in
        mode Note; past the release the envelope is done, or in mode Loop with the key held
        starts again at the attack (once per search, so that a loop of zero-time stages ends).
    */
    void enterNext (int b, float v) noexcept
    {
        const float output = v;
        bool restarted = false;

        for (;;)
        {
            if (b == Done)
            {
                if (mode == Loop && keyHeld && ! restarted)
                {
                    restarted = true;
                    stage = Idle;
                    b = Attack;
                    v = output;
                    continue;
                }

                stage = Done;
                startValue = v;
                position = 0.0f;
                return;
            }

            auto& r = records[b];

            if (r.time != 0.0f)
            {
                enter (b, v);
                return;
            }

            r.curve.snap();
            r.level.snap();
            v = r.level.target;

            if (b == Sustain && mode == Note)
            {
                startValue = v;
                stage = Sustain;
                position = 0.0f;
                return;
            }

            ++b;
        }
    }
};

} // namespace vantra::envelope::pimpl
