#pragma once

#include <juce_core/juce_core.h>

namespace vantra
{

/** The plain record of a node error: a code and the two values it compares. */
struct ErrorC
{
    int code = 0;
    int expected = 0;
    int actual = 0;
};

/** The error that node code throws while it is prepared or processed, by value.

    @code
    if (specs.numChannels != 2)
        Error::throwError (Error::ChannelCountDiffers, 2, specs.numChannels);
    @endcode
*/
struct Error : public ErrorC
{
    enum Code
    {
        OK = 0,
        NoParentFound = 1,
        ChannelCountDiffers = 3,
        BlockSizeDiffers,
        NoFrameProcessing,
        BlockSizeNotAllowed,
        SampleRateDiffers,
        InitialisationFailed,
        ChildCountExceeded,
        ModSourceCountExceeded,
        CompileFailed,
        BeingDebugged,
        BufferUsedTwice,
        NotIdentityOrSetValue,
        MonoOnlyNode,
        PolyOnlyNode,
        NeedsSoftBypass,
        NeedsCompilation,
        NotCompilable,
        FaustDisabled,
        FaustChannelsDiffer,
        FaustTooOld,
        CloneChildrenDiffer,
        ModRangeDiffers = 25,
        LibraryNodeNotCompiled,
        NoRoutingManager,
        CableNotFound,
        NeuralNetNotFound,
        numErrorCodes
    };

    Error() = default;
    Error (int c, int e, int a) noexcept : ErrorC { c, e, a } {}

    /** Throws an error with these fields; never returns. */
    [[noreturn]] static void throwError (int code, int expected = 0, int actual = 0);

    /** The text shown for an error (markdown, as the node editor displays it). */
    static juce::String describe (int code, int expected, int actual);

    juce::String toString() const { return describe (code, expected, actual); }
};

} // namespace vantra
