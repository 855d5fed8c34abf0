#include "nodegraph/ranges/RangeHelpers.h"

#include "identifiers/SharedIdentifiers.h"
#include "update/IntervalSteps.h"

#include <cmath>
#include <iterator>

namespace vantra
{

juce::Array<juce::Identifier> RangeHelpers::getRangeIds (bool includeValue, IdSet set)
{
    juce::Array<juce::Identifier> ids;

    switch (set)
    {
        case IdSet::vantra:             ids = { NodeIds::MinValue, NodeIds::MaxValue, NodeIds::StepSize, NodeIds::SkewFactor }; break;
        case IdSet::ScriptComponent:    ids = { "min", "max", "stepSize", "middlePosition" }; break;
        case IdSet::MidiAutomation:     ids = { "Start", "End", "Interval", "Skew" }; break;
        case IdSet::MidiAutomationFull: ids = { "FullStart", "FullEnd", "Interval", "Skew" }; break;
        case IdSet::numIdSets:
        default:                        break;
    }

    if (includeValue)
        ids.add (NodeIds::Value);

    return ids;
}

RangeHelpers::IdSet RangeHelpers::getIdSetForName (const juce::String& name)
{
    static const char* const names[] = { "vantra", "ScriptComponent", "MidiAutomation", "MidiAutomationFull" };

    for (int i = 0; i < (int) std::size (names); ++i)
        if (name == names[i])
            return (IdSet) i;

    return IdSet::vantra;
}

double RangeHelpers::getMiddlePosition (const ParameterRange& r)
{
    if (r.isUnitRange)
        return 0.5;

    return r.range.start + (r.range.end - r.range.start) * std::exp (-0.6931471805599453 / r.range.skew);
}

double RangeHelpers::skewForMiddle (double start, double end, double middle)
{
    return -std::log (2.0) / std::log ((middle - start) / (end - start));
}

ParameterRange RangeHelpers::getDoubleRange (const juce::ValueTree& tree, IdSet set)
{
    const auto ids = getRangeIds (false, set);
    ParameterRange r;

    if (ids.size() != 4)
        return r;

    double start = tree.getProperty (ids[0], 0.0);
    double end = tree.getProperty (ids[1], 1.0);

    if (start == end)
        end += 0.01;

    bool inverted = false;

    if (set == IdSet::vantra)
    {
        if (end < start)
        {
            std::swap (start, end);
            inverted = true;
        }
    }
    else
    {
        inverted = (bool) tree.getProperty (NodeIds::Inverted, false);
    }

    r.range.start = start;
    r.range.end = end;
    r.range.interval = 0.0;
    r.range.skew = 1.0;
    r.range.symmetricSkew = false;
    r.inverted = inverted;

    if (tree.hasProperty (ids[2]))
        r.range.interval = juce::jlimit (0.0, 1.0, (double) tree.getProperty (ids[2]));

    if (tree.hasProperty (ids[3]))
    {
        const double v = tree.getProperty (ids[3]);

        if (set == IdSet::ScriptComponent)
        {
            if (start < v && v < end)
            {
                r.range.symmetricSkew = false;
                r.range.skew = skewForMiddle (start, end, v);
            }
        }
        else
        {
            r.range.skew = juce::jlimit (0.001, 100.0, v);
        }
    }

    r.checkIfIdentity();
    return r;
}

ParameterRange RangeHelpers::getDoubleRangeFromObject (const juce::var& object, IdSet set)
{
    if (auto* o = object.getDynamicObject())
    {
        juce::ValueTree t ("Range");

        for (const auto& id : getRangeIds (set))
            if (o->hasProperty (id))
                t.setProperty (id, o->getProperty (id), nullptr);

        return getDoubleRange (t, set);
    }

    return {};
}

void RangeHelpers::storeDoubleRange (juce::ValueTree& tree, const ParameterRange& r, juce::UndoManager* um, IdSet set)
{
    const auto ids = getRangeIds (false, set);

    if (! tree.isValid() || ids.size() != 4)
        return;

    if (set == IdSet::vantra)
    {
        tree.setProperty (ids[0], r.inverted ? r.range.end : r.range.start, um);
        tree.setProperty (ids[1], r.inverted ? r.range.start : r.range.end, um);
    }
    else
    {
        tree.setProperty (ids[0], r.range.start, um);
        tree.setProperty (ids[1], r.range.end, um);
        tree.setProperty (NodeIds::Inverted, r.inverted, um);
    }

    tree.setProperty (ids[2], r.range.interval, um);

    if (set == IdSet::ScriptComponent)
    {
        if (r.range.skew != 1.0)
            tree.setProperty (ids[3], getMiddlePosition (r), um);
    }
    else
    {
        tree.setProperty (ids[3], r.range.skew, um);
    }
}

void RangeHelpers::storeDoubleRangeToObject (juce::var& object, const ParameterRange& r, IdSet set)
{
    if (! object.isObject() || object.getDynamicObject() == nullptr)
        object = juce::var (new juce::DynamicObject());

    auto* o = object.getDynamicObject();
    const auto ids = getRangeIds (false, set);

    if (ids.size() != 4)
        return;

    o->setProperty (ids[0], r.range.start);
    o->setProperty (ids[1], r.range.end);
    o->setProperty (NodeIds::Inverted, r.inverted);
    o->setProperty (ids[2], r.range.interval);

    if (set == IdSet::ScriptComponent)
    {
        if (r.range.skew != 1.0)
            o->setProperty (ids[3], getMiddlePosition (r));
    }
    else
    {
        o->setProperty (ids[3], r.range.skew);
    }
}

bool RangeHelpers::isInverted (const juce::ValueTree& tree)
{
    return (double) tree.getProperty (NodeIds::MaxValue, 0.0) < (double) tree.getProperty (NodeIds::MinValue, 0.0);
}

RangeHelpers::IdSet RangeHelpers::getIdSetOf (const juce::var& object)
{
    if (auto* o = object.getDynamicObject())
    {
        for (const auto& nv : o->getProperties())
            for (int s = 0; s < (int) IdSet::numIdSets; ++s)
                if (getRangeIds ((IdSet) s).contains (nv.name))
                    return (IdSet) s;
    }

    return IdSet::vantra;
}

juce::String RangeHelpers::toRangeText (const ParameterRange& r)
{
    const auto& nr = r.range;
    int decimals;

    if (nr.interval != 0.0)
        decimals = juce::jmax (0, (int) (-std::log10 (nr.interval) + 1.0e-9));
    else
        decimals = (juce::jmax (nr.end, nr.start) - nr.start) > 2.0 ? 1 : 2;

    double middle;

    if (r.isUnitRange || nr.skew != 1.0)
        middle = getMiddlePosition (r);
    else
    {
        middle = nr.start + 0.5 * (nr.end - nr.start);

        if (nr.interval != 0.0)
            middle = kobu::IntervalSteps::truncateToStep (middle, nr.interval);
    }

    const double first = r.inverted ? nr.end : nr.start;
    const double last = r.inverted ? nr.start : nr.end;

    auto number = [decimals] (double v)
    {
        return decimals > 0 ? juce::String (v, decimals) : juce::String (juce::roundToInt (v));
    };

    return "[" + number (first) + " - " + number (middle) + " - " + number (last) + "]";
}

} // namespace vantra
