#pragma once

namespace vantra
{

/** A node made by a factory that may need to hear from it (or tell it) over its life. */
class NodeWithFactoryConnection
{
public:
    virtual ~NodeWithFactoryConnection() = default;
};

} // namespace vantra
