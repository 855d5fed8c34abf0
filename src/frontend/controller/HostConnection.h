#pragma once

#include <atomic>

namespace juce { class AudioProcessor; }

namespace kobu
{

/** What the main controller asks of the plug-in processor that hosts it, when one does: the
    suspension of the host's audio callbacks, the latency reported to the host and the values
    that the host set and that wait to be applied. A base of the main controller; the front
    end's processor overrides these, a controller without a host keeps the defaults.
*/
class HostConnection
{
public:
    virtual ~HostConnection() = default;

    /** Stops or resumes the host's calls of the audio callback where a plug-in processor hosts
        the controller (a plug-in suspends itself while its samples are missing). Unlike
        setProcessingSuspended() this is not counted: the last call holds.
    */
    virtual void setHostProcessingSuspended (bool /*shouldBeSuspended*/)     {}

    /** The latency in samples that the plug-in reports to its host (what scripts set). A plug-in
        processor passes a change on to the host; without one the value is only kept.
    */
    virtual void setReportedLatencySamples (int numSamples)         { reportedLatencySamples.store (numSamples); }
    virtual int getReportedLatencySamples() const                   { return reportedLatencySamples.load(); }

    /** Forgets the values that the host set and that wait for the script thread to be applied.
        The front end's host parameters hold them; a controller without a host has none.
    */
    virtual void discardPendingHostValues()                         {}

protected:
    /** The host processor side of the controller, when it has one (the front end). */
    virtual juce::AudioProcessor* getHostProcessor() noexcept       { return nullptr; }

private:
    std::atomic<int> reportedLatencySamples { 0 };
};

} // namespace kobu
