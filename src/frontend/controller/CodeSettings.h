#pragma once

#include "update/LambdaBroadcaster.h"

#include <atomic>

namespace kobu
{

class Processor;

/** The settings of an instance's script code that the settings window changes while the
    instance runs: the font size of the code editors, announced to the editors that listen,
    and whether the script engines keep call stacks for their error texts.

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

    /** Stores the flag and gives it to every script processor of the tree and to its script
        engine, when it has one (a later compile keeps it).
    */
    void setCallStackEnabled (Processor* root, bool shouldBeEnabled);
    bool isCallStackEnabled() const noexcept                    { return callStackEnabled.load(); }

private:
    std::atomic<float> codeFontSize { defaultCodeFontSize };
    std::atomic<bool> callStackEnabled { false };
    LambdaBroadcaster<float> codeFontSizeBroadcaster;
};

} // namespace kobu
