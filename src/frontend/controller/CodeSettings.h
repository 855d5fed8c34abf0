#pragma once

#include "update/LambdaBroadcaster.h"

#include <atomic>

namespace kobu
{

/** The settings of an instance's script code that the settings window changes while the
    instance runs: the font size of the code editors, announced to the editors that listen,
    and whether the script engines keep call stacks for their error texts, announced to the
    script processors.

    Message thread (the settings window); the values may be read from any thread.
*/
class CodeSettings
{
public:
    static constexpr float defaultCodeFontSize = 17.0f;

    /** Stores the size and sends it to the broadcaster's listeners, when it has any. */
    void setCodeFontSize (float newSize);
    float getCodeFontSize() const noexcept                      { return codeFontSize.load(); }

    /** Tells the code editors of the instance the new font size. */
    LambdaBroadcaster<float>& getCodeFontSizeBroadcaster() noexcept { return codeFontSizeBroadcaster; }

    /** Stores the flag and sends it to the broadcaster's listeners: every script processor of
        the instance listens from its construction and gives the flag to its script engine
        (a later compile keeps it).
    */
    void setCallStackEnabled (bool shouldBeEnabled);
    bool isCallStackEnabled() const noexcept                    { return callStackEnabled.load(); }

    /** Tells the script processors of the instance whether to keep call stacks. */
    LambdaBroadcaster<bool>& getCallStackBroadcaster() noexcept { return callStackBroadcaster; }

private:
    std::atomic<float> codeFontSize { defaultCodeFontSize };
    std::atomic<bool> callStackEnabled { false };
    LambdaBroadcaster<float> codeFontSizeBroadcaster;
    LambdaBroadcaster<bool> callStackBroadcaster;
};

} // namespace kobu
