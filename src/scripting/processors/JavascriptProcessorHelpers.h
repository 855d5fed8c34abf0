#pragma once

// The small helpers that the JavascriptProcessor*.cpp files share.

#include "scripting/processors/JavascriptProcessor.h"

#include "core/modules/Processor.h"

namespace kobu
{

namespace javascriptProcessorHelpers
{
    inline Processor* asModule (JavascriptProcessor* jp)
    {
        return dynamic_cast<Processor*> (jp);
    }
} // namespace javascriptProcessorHelpers

} // namespace kobu
