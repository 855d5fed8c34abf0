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
    add (node, error, message, true);
}

void DspNetwork::ErrorHandler::addNotice (NodeBase* node, const Error& error, const juce::String& message)
{
    add (node, error, message, false);
}

void DspNetwork::ErrorHandler::updateCount() noexcept
{
    int stopping = 0;

    for (const auto& e : entries)
        stopping += e.stopsProcessing ? 1 : 0;

    numStopping.store (stopping);
    numEntries.store (entries.size());
}

void DspNetwork::ErrorHandler::add (NodeBase* node, const Error& error, const juce::String& message, bool stopsProcessing)
{
    ++numReports;
    customMessage = message;

    for (auto& e : entries)
    {
        if (e.node.get() == node)
        {
            // A node keeps one entry. A different error replacing it is announced as well,
            // so that a box offering a fix for the old one does not keep offering it.
            const bool changed = e.error.code != error.code;
            e.error = error;
            e.stopsProcessing = stopsProcessing;
            e.message = message;
            updateCount();

            if (changed)
                errorBroadcaster.sendMessage (juce::sendNotificationAsync, node, error);

            return;
        }
    }

    entries.add ({ node, error, stopsProcessing, message });
    updateCount();

    errorBroadcaster.sendMessage (juce::sendNotificationAsync, node, error);
}

void DspNetwork::ErrorHandler::removeError (NodeBase* node, int code)
{
    const bool allCodes = code >= Error::numErrorCodes;

    const auto numRemoved = entries.removeIf ([&] (const Entry& e)
    {
        if (e.node.get() == nullptr && e.node.wasObjectDeleted())
            return true;

        if (node != nullptr && e.node.get() != node)
            return false;

        if (allCodes)
            return e.error.code != Error::NotIdentityOrSetValue && e.error.code != Error::NeedsSoftBypass;

        return e.error.code == code;
    });

    updateCount();

    // The last remaining entry is the current error again (none once the list is empty), and
    // the listeners hear of it: a box whose error went hides its "Auto Fix" button.
    if (numRemoved > 0)
    {
        // The latest report's message goes with a removal; the remaining entries keep their
        // own messages.
        customMessage = {};

        if (entries.isEmpty())
            errorBroadcaster.sendMessage (juce::sendNotificationAsync, nullptr, Error());
        else
            errorBroadcaster.sendMessage (juce::sendNotificationAsync, entries.getLast().node.get(), entries.getLast().error);
    }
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
    return entry.message.isNotEmpty() ? entry.message : entry.error.toString();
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
