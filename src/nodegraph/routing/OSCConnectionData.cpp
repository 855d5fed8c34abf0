/*
 * Turns a script object into OSC connection settings and back, and compares two such settings. The
 * constructor overwrites the in-class defaults, sending the domain through normaliseDomain() and
 * each "Parameters" entry through RangeHelpers. toVar() writes the same keys again, so the
 * constructor can read its result.
 */
#include "nodegraph/routing/OSCConnectionData.h"

#include "nodegraph/ranges/RangeHelpers.h"

namespace vantra
{

bool OSCParameterRange::operator== (const OSCParameterRange& other) const noexcept
{
    const auto& a = range.range;
    const auto& b = other.range.range;
    return id == other.id && a.start == b.start && a.end == b.end && a.interval == b.interval && a.skew == b.skew
           && range.inverted == other.range.inverted;
}

OSCConnectionData::OSCConnectionData (const juce::var& o)
{
    // The fields already hold their in-class values here, so each serves as its own fallback, also
    // when the var is no object at all.
    auto read = [&o] (const char* key, const juce::var& defaultValue)
    {
        return o.getDynamicObject() != nullptr && o.hasProperty (key) ? o[key] : defaultValue;
    };

    domain = normaliseDomain (read ("Domain", domain).toString());
    sourceURL = read ("SourceURL", sourceURL).toString();
    sourcePort = (int) read ("SourcePort", sourcePort);
    targetURL = read ("TargetURL", targetURL).toString();
    targetPort = (int) read ("TargetPort", targetPort);
    // Derived from the port, so toVar() need not write it.
    receiveOnly = targetPort == -1;

    if (auto* ranges = read ("Parameters", {}).getDynamicObject())
    {
        for (const auto& nv : ranges->getProperties())
        {
            OSCParameterRange r;
            r.id = nv.name.toString();
            r.range = RangeHelpers::getDoubleRangeFromObject (nv.value);
            parameterRanges.add (r);
        }
    }
}

juce::String OSCConnectionData::normaliseDomain (const juce::String& d)
{
    // The front slash comes first: "synth/" becomes "/synth/", then "/synth".
    auto result = d.startsWithChar ('/') ? d : "/" + d;

    if (result.endsWithChar ('/'))
        result = result.dropLastCharacters (1);

    return result;
}

bool OSCConnectionData::operator== (const OSCConnectionData& other) const
{
    if (domain != other.domain || sourceURL != other.sourceURL || sourcePort != other.sourcePort
        || targetURL != other.targetURL || targetPort != other.targetPort || receiveOnly != other.receiveOnly)
        return false;

    const int n = juce::jmax (parameterRanges.size(), other.parameterRanges.size());

    // juce::Array returns a default-made element past its end, so with 2 and 3 ranges the third
    // meets an empty id and differs if it has a name.
    for (int i = 0; i < n; ++i)
        if (! (parameterRanges[i] == other.parameterRanges[i]))
            return false;

    return true;
}

const OSCParameterRange* OSCConnectionData::findRange (const juce::String& id) const
{
    const OSCParameterRange* found = nullptr;

    // No early exit, so a later duplicate wins. The pointer leads into parameterRanges and must
    // not outlive this object.
    for (const auto& r : parameterRanges)
        if (r.id == id)
            found = &r;

    return found;
}

juce::var OSCConnectionData::toVar() const
{
    auto* o = new juce::DynamicObject();
    o->setProperty ("Domain", domain);
    o->setProperty ("SourceURL", sourceURL);
    o->setProperty ("SourcePort", sourcePort);
    o->setProperty ("TargetURL", targetURL);
    o->setProperty ("TargetPort", targetPort);

    auto* ranges = new juce::DynamicObject();

    for (const auto& r : parameterRanges)
    {
        juce::var range (new juce::DynamicObject());
        RangeHelpers::storeDoubleRangeToObject (range, r.range);
        // Keyed by id: of several ranges with one id the last remains, the one findRange()
        // returns.
        ranges->setProperty (r.id, range);
    }

    o->setProperty ("Parameters", juce::var (ranges));
    return juce::var (o);
}

} // namespace vantra
