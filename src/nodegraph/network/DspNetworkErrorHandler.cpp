#include "nodegraph/network/DspNetworkErrorHandler.h"

namespace vantra
{

DspNetwork::ErrorHandler::~ErrorHandler()
{
    entries.clear();
    updateCount();
}

void DspNetwork::ErrorHandler::addError (NodeBase* node, const Error& error, const juce::String& message)
{
    ++numReports;
    customMessage = message;

    for (auto& e : entries)
    {
        if (e.node.get() == node)
        {
            e.error = error;
            return;
        }
    }

    entries.add ({ node, error });
    updateCount();

    errorBroadcaster.sendMessage (juce::sendNotificationAsync, node, error);
}

void DspNetwork::ErrorHandler::removeError (NodeBase* node, int code)
{
    const bool allCodes = code >= Error::numErrorCodes;

    entries.removeIf ([&] (const Entry& e)
    {
        if (e.node.get() == nullptr)
            return true;

        if (e.node.get() != node)
            return false;

        if (allCodes)
            return e.error.code != Error::NotIdentityOrSetValue && e.error.code != Error::NeedsSoftBypass;

        return e.error.code == code;
    });

    updateCount();
}

juce::String DspNetwork::ErrorHandler::getErrorText (const Entry& entry) const
{
    auto* node = entry.node.get();

    if (node == nullptr || entry.error.code == 0)
        return {};

    return node->getConstructionId() + " - " + getErrorMessage (entry);
}

juce::String DspNetwork::ErrorHandler::getErrorMessage (const Entry& entry) const
{
    return customMessage.isNotEmpty() ? customMessage : entry.error.toString();
}

juce::String DspNetwork::ErrorHandler::getErrorText (const NodeBase* node) const
{
    for (const auto& e : entries)
        if (e.node.get() == node)
            return getErrorText (e);

    return {};
}

juce::StringArray DspNetwork::ErrorHandler::getAllErrorTexts() const
{
    juce::StringArray texts;

    for (const auto& e : entries)
        if (auto t = getErrorText (e); t.isNotEmpty())
            texts.add (t);

    return texts;
}

juce::Array<Error> DspNetwork::ErrorHandler::getErrors (const NodeBase* node) const
{
    juce::Array<Error> result;

    for (const auto& e : entries)
        if (node == nullptr || e.node.get() == node)
            result.add (e.error);

    return result;
}

} // namespace vantra
