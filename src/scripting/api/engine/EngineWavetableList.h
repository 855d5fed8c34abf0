#pragma once

#include "scripting/api/ApiClass.h"

namespace kobu
{
class MainController;
}

namespace kobu::ScriptingApi
{

/** "Engine.getWavetableList": the names of the wavetables that the wavetable generators of
    the module tree can load, in the order of the indexes that pick them ("LoadedBankIndex"
    i names entry i − 1).

    The first generator of the tree (pre-order) says where they are: the entries of its bank
    file, or, when there is no bank (no path, no file, or a folder of that name), the kwt files
    of the project's audio-files folder and its sub-folders, named without their extension, in
    the order in which the generator loads them (by full path, character code by character
    code, so that the name at a position is the table that its index loads). A damaged bank
    gives no names. Without a generator the result is void, and no script error is raised.
*/
struct EngineWavetableList
{
    static juce::var getWavetableList (ApiClass* engine);

    /** The list for a controller's module tree (void without a generator). */
    static juce::var getWavetableNames (MainController* mc);
};

} // namespace kobu::ScriptingApi
