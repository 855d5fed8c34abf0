#pragma once

namespace kobu::dummy
{

/** The profiling interface of effects, sound generators and MIDI processors; nothing is
    measured in this build.
*/
class DummyProfiledProcessor
{
public:
    virtual ~DummyProfiledProcessor() = default;

    /** Starts a measurement (does nothing). */
    virtual void startProfiling() {}

    /** The last measurement (always 0). */
    virtual double getProfilingResult() const { return 0.0; }
};

} // namespace kobu::dummy
