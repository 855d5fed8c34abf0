#include "frontend/controller/SafeFunctionCall.h"

#include "core/modules/Processor.h"

namespace kobu
{

SafeFunctionCall::SafeFunctionCall (Processor* p, Function f)
    : processor (p),
      function (std::move (f)),
      madeWithProcessor (p != nullptr)
{
}

SafeFunctionCall::Status SafeFunctionCall::call() const
{
    auto* p = processor.get();

    if (madeWithProcessor)
    {
        if (p == nullptr)
            return targetGone;

        if (p->isPendingDeletion())
            return skipped;
    }

    if (! function)
        return skipped;

    try
    {
        return function (p);
    }
    catch (const juce::String&)
    {
        return aborted;
    }
}

} // namespace kobu
