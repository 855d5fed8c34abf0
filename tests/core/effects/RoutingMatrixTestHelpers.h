#pragma once

// A routable object that counts its notifications, and routing-matrix trees, for the routing
// matrix tests.

#include "EffectTestHelpers.h"

#include <initializer_list>
#include <utility>

namespace kobu::test
{

/** A routable object that counts its notifications. */
struct CountingRoutable : public RoutableProcessor
{
    void numSourceChannelsChanged() override        { ++numSourceChanges; }
    void numDestinationChannelsChanged() override   { ++numDestinationChanges; }
    void connectionChanged() override               { ++numConnectionChanges; }

    int numSourceChanges = 0, numDestinationChanges = 0, numConnectionChanges = 0;
};

/** A "RoutingMatrix" tree with the given properties. */
inline juce::ValueTree matrixTree (std::initializer_list<std::pair<const char*, int>> properties)
{
    juce::ValueTree v ("RoutingMatrix");

    for (const auto& p : properties)
        v.setProperty (p.first, p.second, nullptr);

    return v;
}

} // namespace kobu::test
