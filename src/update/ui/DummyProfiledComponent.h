#pragma once

namespace kobu::dummy
{

/** The base that the framework's interface components carry for a profiler to hook into:
    without one it holds nothing and does nothing. It lives with the update services, below
    every folder, so that the editors of the engine folders (the table editor) carry it too.
*/
class DummyProfiledComponent
{
public:
    virtual ~DummyProfiledComponent() = default;
};

} // namespace kobu::dummy
