/*
 * Raises the node errors and turns an error code with its two numbers into the text shown for it.
 * The numbers are named expected and actual, but their meaning depends on the code: they can be a
 * line and a column, a hash, a sub-case or several values packed into one integer. Code that
 * throws an error must therefore fill them the way the matching case in describe() reads them.
 */
#include "nodegraph/core/Error.h"

namespace vantra
{

// Does not return, so callers such as voice_bang::prepare() need no return after it.
void Error::throwError (int code, int expected, int actual)
{
    throw Error (code, expected, actual);
}

juce::String Error::describe (int code, int expected, int actual)
{
    const juce::String e (expected), a (actual);
    // Starts with the ** that closes the bold text opened by the messages using it.
    // ChannelCountDiffers with expected 2 and actual 1 reads "Channel amount mismatch" in bold,
    // then `1` (expected: `2`).
    const juce::String suffix = "**:  \n`" + a + "` (expected: `" + e + "`)";

    auto versionText = [] (int packed)
    {
        // Three decimal digits each for the second and third part, without leading zeros: 2054001
        // becomes "2.54.1".
        return juce::String (packed / 1000000) + "." + juce::String ((packed / 1000) % 1000) + "." + juce::String (packed % 1000);
    };

    switch (code)
    {
        case NoParentFound:             return "Can't find suitable parent node";
        case ChannelCountDiffers:       return "**Channel amount mismatch" + suffix;
        case BlockSizeDiffers:          return "**Blocksize mismatch" + suffix;
        case NoFrameProcessing:         return "**Can't be used in frame processing context";
        case BlockSizeNotAllowed:       return "**Illegal block size: " + a;
        case SampleRateDiffers:         return "**Samplerate mismatch" + suffix;
        case InitialisationFailed:      return "Initialisation error";
        case ChildCountExceeded:        return "**Number of child nodes (" + a + ") exceed channels (" + e + ").";
        case ModSourceCountExceeded:    return "**Number of modulation sources (" + a + ") exceed limit (" + e + ").";
        // Here expected carries the line and actual the column.
        case CompileFailed:             return "**Compilation error** at Line " + e + ", Column " + a;
        case BeingDebugged:             return "Node is being debugged";
        case BufferUsedTwice:           return "Buffer used multiple times";
        // actual selects the sub-case; a value other than 1 or 2 gives an empty string.
        case NotIdentityOrSetValue:
            if (actual == 2) return "The Converter is not identity\n(use the control.xfader instead)";
            if (actual == 1) return "The OpType is not SetValue\n(use control.pma instead)";
            return {};
        case MonoOnlyNode:              return "Can't use this node in a polyphonic network";
        case PolyOnlyNode:              return "Can't use this node in a monophonic network";
        case NeedsSoftBypass:           return "Use a `container.soft_bypass` node";
        case NeedsCompilation:          return "You need to compile networks with this node. Check the `AllowCompilation` flag in the network properties to remove the error.";
        case NotCompilable:             return "Can't compile networks with this node. Uncheck the `AllowCompilation` flag to remove the error.";
        case FaustDisabled:             return "Faust is disabled. Enable faust and recompile KOBU.";
        case FaustChannelsDiffer:
            return "**Faust node channel mismatch. Expected channels: `" + e + "`"
                   + "  \nActual input channels: `" + juce::String (actual / 1000) + "`"
                   + "  \nActual output channels: `" + juce::String (actual % 1000) + "`";
        case FaustTooOld:
            return "**Your Faust version is too old (" + versionText (actual) + "). Min required version: " + versionText (expected) + ". ";
        case CloneChildrenDiffer:       return "Clone container must have equal child nodes";
        case ModRangeDiffers:           return "**Unscaled mod range mismatch.  \n> Copy range to source";
        case LibraryNodeNotCompiled:    return "**Uncompiled Third Party Node. Export the DLL and restart KOBU to load this node.";
        case NoRoutingManager:          return "No global routing manager present.";
        // The hash travels in expected, here and in the next case; actual is not shown.
        case CableNotFound:             return "**No global cable found with hash `" + e + "`";
        case NeuralNetNotFound:         return "**No neural network found with hash `" + e + "`";
        // A code without a case of its own still shows its two numbers.
        default:                        return "**" + suffix;
    }
}

} // namespace vantra
