#pragma once

#include "update/LambdaBroadcaster.h"
#include "nodegraph/network/DspNetwork.h"

#include <atomic>

namespace vantra
{

/** The current errors of a network: at most one entry per node (a weak reference, the error
    and the message given with its report), and a broadcaster that announces each new entry
    (node, error) on the message thread. Each entry shows its own message (or, without one, the
    error's description): a report for one node never relabels another node's error.

    An error stops the network: its hosts process nothing while one is held. A notice shows on
    its node like an error but lets the network play on: a node that goes on with what it has
    (an extra modulation node whose slot no parameter holds) reports one.

    A report for a node that has an entry replaces its error, and announces the new one when
    its code differs. Removing with the code Error::numErrorCodes removes every error of the
    node (of every node for null) except codes 14 (NotIdentityOrSetValue) and 17
    (NeedsSoftBypass), which only their own code removes; a removal that removed anything clears the
    message and announces the last remaining entry (a null node and no error
    when none is left).

    Threads: reports and removals come from the thread that edits or prepares the network;
    isEmpty() may be asked on the audio thread.
*/
class DspNetwork::ErrorHandler
{
public:
    struct Entry
    {
        juce::WeakReference<NodeBase> node;
        Error error;
        bool stopsProcessing = true;
        juce::String message;
    };

    ErrorHandler() = default;
    ~ErrorHandler();

    /** Stores the message and the node's error (see the class comment). */
    void addError (NodeBase* node, const Error& error, const juce::String& message = {});

    /** Stores the message and the node's entry as addError() does, as a notice: the network
        goes on processing while it is held.
    */
    void addNotice (NodeBase* node, const Error& error, const juce::String& message = {});

    /** Removes the node's error of that code (every node's for null; see the class comment
        for numErrorCodes), and the entries of nodes that are gone.
    */
    void removeError (NodeBase* node, int code = Error::numErrorCodes);

    /** The text of an entry: the node's construction id, " - ", then the entry's message when
        it has one, else the error's description; empty for a gone node or code 0.
    */
    juce::String getErrorText (const Entry& entry) const;

    /** The message of an entry: the message of its report when there was one, else the
        error's description.
    */
    juce::String getErrorMessage (const Entry& entry) const;

    /** The text of the node's entry, or empty. */
    juce::String getErrorText (const NodeBase* node) const;

    /** Every entry's text, one a line. */
    juce::StringArray getAllErrorTexts() const;

    const juce::Array<Entry>& getEntries() const noexcept          { return entries; }

    /** The errors of a node (of every node for null). */
    juce::Array<Error> getErrors (const NodeBase* node) const;

    /** True when no error and no notice is held; safe on the audio thread. */
    bool isEmpty() const noexcept                                   { return numEntries.load() == 0; }

    /** True when an error (not a notice) is held: the network must not be processed. Safe on
        the audio thread.
    */
    bool stopsProcessing() const noexcept                           { return numStopping.load() != 0; }

    /** The number of addError() calls so far (a replaced error counts as a report too). */
    int getNumReports() const noexcept                              { return numReports; }

    /** The message given with the latest report (empty after a removal that removed anything). */
    const juce::String& getCustomMessage() const noexcept           { return customMessage; }

    /** Announces every new entry. */
    kobu::LambdaBroadcaster<NodeBase*, Error> errorBroadcaster;

private:
    void add (NodeBase* node, const Error& error, const juce::String& message, bool stopsProcessing);
    void updateCount() noexcept;

    juce::String customMessage;
    juce::Array<Entry> entries;
    std::atomic<int> numEntries { 0 };
    std::atomic<int> numStopping { 0 };
    int numReports = 0;

    JUCE_DECLARE_NON_COPYABLE (ErrorHandler)
};

} // namespace vantra
