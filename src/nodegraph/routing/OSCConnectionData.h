#pragma once

#include "nodegraph/ranges/ParameterRange.h"

#include <juce_core/juce_core.h>

namespace vantra
{

/** The value range of one OSC address: the address below the domain and how its numbers map
    to the cable's 0 ... 1.
*/
struct OSCParameterRange
{
    juce::String id;
    ParameterRange range;

    bool operator== (const OSCParameterRange& other) const noexcept;
};

//==============================================================================
/** The settings of an OSC connection, read from a script object with the keys "Domain",
    "SourceURL", "SourcePort", "TargetURL", "TargetPort" and "Parameters" (missing keys take
    "/kobu_osc_receiver", the loopback address, 9000, the loopback address, -1 and none).

    The domain always begins with "/" and loses one trailing "/". A "TargetPort" of -1 makes
    the connection receive-only. The receiver listens on "SourceURL" only: on the loopback
    address unless the script names another, so that programs on the network reach the cables
    only when it asks for it ("0.0.0.0" for every interface, or one address of the machine).
    Immutable once made.
*/
struct OSCConnectionData : public juce::ReferenceCountedObject
{
    using Ptr = juce::ReferenceCountedObjectPtr<OSCConnectionData>;

    explicit OSCConnectionData (const juce::var& connectionObject);

    /** Field by field, the parameter ranges pair by pair. */
    bool operator== (const OSCConnectionData& other) const;

    /** The settings as a script object (what the connection announces). */
    juce::var toVar() const;

    /** The domain as stored: "/" in front, one trailing "/" removed. */
    static juce::String normaliseDomain (const juce::String& domain);

    /** The last range for the address below the domain, or null. */
    const OSCParameterRange* findRange (const juce::String& id) const;

    juce::String domain = "/kobu_osc_receiver";
    juce::String sourceURL = "127.0.0.1";
    int sourcePort = 9000;
    juce::String targetURL = "127.0.0.1";
    int targetPort = -1;
    bool receiveOnly = true;
    juce::Array<OSCParameterRange> parameterRanges;
};

} // namespace vantra
