#pragma once

#include <juce_core/juce_core.h>

/*  The shared identifier constants: the names of value-tree types and properties, JSON keys,
    settings keys, editor actions and script type names that the whole framework uses. They are
    declared in one header per subsystem, all of which this header includes.

    The constants are declared with internal linkage, so every unit that includes this
    header builds its own copy of every set when the plug-in is loaded, before any code of
    the unit runs; a static object of a unit can therefore use them during its own
    construction. The copies of different units are distinct objects, but juce::Identifier
    pools its text, so identifiers with equal text compare equal (by pointer) whichever unit
    built them and whichever set declares them: "Name" of the node properties equals "Name" of
    the project settings. Texts are case-sensitive: "SampleRate" and "Samplerate" differ.

    The texts are stored in module states, presets, settings files, network files and dialogs:
    never change one, even where it is misspelt ("MonolitSplitParts", "Coallescated").

    A constant is named by its text; the three texts that are C++ keywords are named with a
    trailing underscore (ScriptTypeIds::int_ is "int"). Each set also lists its members in
    declaration order as allIds (allNames for the string set).
*/

#include "identifiers/CodeEditorIds.h"
#include "identifiers/DispatchIds.h"
#include "identifiers/EngineDataIds.h"
#include "identifiers/InterfaceIds.h"
#include "identifiers/MarkdownIds.h"
#include "identifiers/MultipageDialogIds.h"
#include "identifiers/NodeIds.h"
#include "identifiers/ResourceIds.h"
#include "identifiers/SamplerIds.h"
#include "identifiers/ScriptingIds.h"
#include "identifiers/SettingsIds.h"
