#pragma once

namespace vantra
{

/** The common base of the run-time wrappers that hold one compiled object. */
class KobuDspBase
{
public:
    virtual ~KobuDspBase() = default;
};

} // namespace vantra
