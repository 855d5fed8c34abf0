#pragma once

namespace kobu::dummy
{

/** The base that the framework's bound widgets carry for a profiler to hook into: without
    one it holds nothing and does nothing.
*/
class DummyProfiledComponent
{
public:
    virtual ~DummyProfiledComponent() = default;
};

} // namespace kobu::dummy
