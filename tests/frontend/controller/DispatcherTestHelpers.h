#pragma once

// A dispatchable target for the jobs of the lock-free dispatcher tests.

#include "ControllerTestHelpers.h"

namespace kobu::test
{

namespace dispatcherTest
{
    struct Target : public Dispatchable
    {
        ~Target() override { clearDispatchableReferences(); }
    };
}

} // namespace kobu::test
