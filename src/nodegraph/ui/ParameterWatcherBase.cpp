/*
 * Compares the values stored at the last poll with the source's current ones, so that an editor
 * can repaint on a change alone. Setting a new list discards the old values and the ready flag
 * together, and reads then give 0 until the next poll.
 */
#include "nodegraph/ui/ParameterWatcherBase.h"

#include "nodegraph/ParameterSourceObject.h"
#include "nodegraph/ui/VantraExtraComponentBase.h"

#include <cmath>

namespace vantra
{

void ParameterWatcherBase::setWatchedParameters (const int* indexes, int numIndexes)
{
    entries.clear();

    for (int i = 0; i < numIndexes; ++i)
        entries.push_back ({ indexes[i], 0, 0.0f });

    ready = false;
}

bool ParameterWatcherBase::checkWatchedParameters()
{
    ParameterSourceObject* source = nullptr;

    if (auto* c = dynamic_cast<juce::Component*> (this))
        source = VantraExtraComponentBase::findParameterSource (*c);

    bool anyChanged = false;

    if (source != nullptr)
    {
        for (auto& e : entries)
        {
            const auto v = (float) source->getParameterValue (e.parameterIndex);

            // Entries start at 0, so a parameter that is 0 at the first poll reports no change.
            if (v != e.value || std::isnan (v) || std::isnan (e.value))
            {
                e.value = v;
                e.changed = 1;
                anyChanged = true;
            }
        }
    }

    // Set even without a source, so reads then return the stored values.
    ready = true;
    return anyChanged;
}

float ParameterWatcherBase::getWatchedValue (int parameterIndex) const
{
    if (! ready)
        return 0.0f;

    for (const auto& e : entries)
        if (e.parameterIndex == parameterIndex)
            return e.value;

    return 0.0f;
}

} // namespace vantra
