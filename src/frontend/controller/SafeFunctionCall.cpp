#include "frontend/controller/SafeFunctionCall.h"

#include "core/modules/Processor.h"

namespace kobu
{

SafeFunctionCall::SafeFunctionCall (Processor* p, Function f)
    : processor (p),
      function (std::move (f)),
      madeFor (p)
{
}

SafeFunctionCall::Status SafeFunctionCall::call() const
{
    // Deferred work is always work on a module: a call made without one has nothing to run on.
    if (! hasProcessor())
        return skipped;

    auto* p = processor.get();

    if (p == nullptr)
        return targetGone;

    if (p->isPendingDeletion() || ! function)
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
