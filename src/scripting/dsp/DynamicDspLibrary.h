#pragma once

#include "scripting/dsp/DspBaseObject.h"

#include <juce_core/juce_core.h>

namespace kobu
{

/** One opened module library file and its entry points.

    A module library exports four plain C functions:

    | "initialise"       | int (const char* argumentText): 0 when the library is ready |
    | "createDspObject"  | DspBaseObject* (const char* moduleName): a new module or null |
    | "destroyDspObject" | void (DspBaseObject*): frees a module it made |
    | "getModuleList"    | const char* const* (): the module names, ended by a null entry |

    The object is counted: the factory holds the library it opened, and every module made from
    it holds it too, so the code stays mapped while any of its modules lives, also after the
    factory let go of it to load a rebuilt file. The file closes with the last reference.
*/
class DynamicDspLibrary : public juce::ReferenceCountedObject
{
public:
    using Ptr = juce::ReferenceCountedObjectPtr<DynamicDspLibrary>;

    using InitialiseFunction = int (*) (const char*);
    using CreateFunction = DspBaseObject* (*) (const char*);
    using DestroyFunction = void (*) (DspBaseObject*);
    using ModuleListFunction = const char* const* (*) ();

    /** Opens the file (an absolute path) with local symbols and immediate binding. */
    explicit DynamicDspLibrary (const juce::File& file);
    ~DynamicDspLibrary() override;

    bool isOpen() const noexcept                                    { return library.getNativeHandle() != nullptr; }

    /** The entry points; null when the file could not be opened or lacks them. */
    InitialiseFunction getInitialiseFunction() const noexcept       { return initialise; }
    ModuleListFunction getModuleListFunction() const noexcept       { return moduleList; }

    /** A new module from the library, or null when it has no such module or no entry point. */
    DspBaseObject* createDspObject (const juce::String& moduleName) const;

    /** Hands a module back to the library that made it; null is ignored. */
    void destroyDspObject (DspBaseObject* object) const;

    /** The most names read from a library's list (a list without its closing null entry is not
        read past this).
    */
    static constexpr int maxNumModuleNames = 1024;

private:
    juce::DynamicLibrary library;
    InitialiseFunction initialise = nullptr;
    CreateFunction create = nullptr;
    DestroyFunction destroy = nullptr;
    ModuleListFunction moduleList = nullptr;

    JUCE_DECLARE_NON_COPYABLE (DynamicDspLibrary)
};

} // namespace kobu
