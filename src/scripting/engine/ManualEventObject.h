#pragma once

#include "scripting/api/DebugableObjectBase.h"

namespace kobu
{

/** The documentation object of the "event" object that mouse callbacks receive; it is no
    watch entry of its own.
*/
class ManualEventObject : public DebugableObjectBase
{
public:
    juce::Identifier getObjectName() const override     { return "event"; }
    juce::Identifier getInstanceName() const override   { return "event"; }
    int getTypeNumber() const override                  { return 2; }
    bool isWatchEntry() const override                  { return false; }
};

} // namespace kobu
