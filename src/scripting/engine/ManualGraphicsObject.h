#pragma once

#include "tools/debug/DebugableObjectBase.h"

namespace kobu
{

/** The documentation object of the graphics object "g" that paint routines receive; it is no
    watch entry of its own.
*/
class ManualGraphicsObject : public DebugableObjectBase
{
public:
    juce::Identifier getObjectName() const override     { return "Graphics"; }
    juce::Identifier getInstanceName() const override   { return "g"; }
    bool isWatchEntry() const override                  { return false; }
};

} // namespace kobu
