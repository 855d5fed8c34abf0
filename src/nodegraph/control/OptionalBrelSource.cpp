/*
 * Supplies the defaults of a source that takes no code, so a logic type need only override what
 * differs; the type id and the tester stay pure virtual.
 */
#include "nodegraph/control/OptionalBrelSource.h"

#include "nodegraph/NodeBase.h"

namespace vantra
{

OptionalBrelSource::BrelTestBase::~BrelTestBase() = default;
OptionalBrelSource::DummyCallbackHandler::~DummyCallbackHandler() = default;

OptionalBrelSource::OptionalBrelSource() = default;
OptionalBrelSource::~OptionalBrelSource() = default;

void OptionalBrelSource::attach (NodeBase*)
{
}

juce::String OptionalBrelSource::defaultText() const
{
    return {};
}

bool OptionalBrelSource::acceptsCode() const
{
    return false;
}

} // namespace vantra
