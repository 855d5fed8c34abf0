#pragma once

#include "scripting/dsp/DspBaseObject.h"
#include "scripting/dsp/DynamicDspLibrary.h"

#include <juce_core/juce_core.h>

namespace kobu
{

class ProcessorWithScriptingContent;

/** The base of the factories that hand script DSP modules to scripts.

    A script gets a factory from the "Libraries" object (LibraryLoader) and asks it for modules
    by name; each module comes wrapped in a DspInstance. The script methods "createModule"
    (name), "getModuleList"() and "getErrorCode"() call the virtual operations below; a
    failure (an unknown module, a library that is not loaded) is thrown as a String, which the
    interpreter reports as a script error at the call.

    The built-in modules come from the one static factory, KobuCoreDspFactory ("core"); a
    DynamicDspFactory serves the modules of a library file.
*/
class DspFactory : public juce::DynamicObject
{
public:
    using Ptr = juce::ReferenceCountedObjectPtr<DspFactory>;

    class LibraryLoader;

    DspFactory();
    ~DspFactory() override;

    /** The name that "load" finds the factory by. */
    virtual juce::Identifier getId() const = 0;

    /** A new DspInstance with the module of that name; throws a String when there is none. */
    virtual juce::var createModule (const juce::String& moduleName) = 0;

    /** A new module object, or null when the factory has no module of that name. */
    virtual DspBaseObject* createDspObject (const juce::String& moduleName) = 0;

    /** Destroys a module that createDspObject() made; null is ignored. */
    virtual void destroyDspObject (DspBaseObject* object) = 0;

    /** An array of the module names. */
    virtual juce::var getModuleList() = 0;

    virtual juce::var getErrorCode() const                          { return 0; }

    /** Lets go of a loaded library; modules made before keep it until they end. */
    virtual void unloadLibrary()                                    {}

    /** The library that modules made now come from, or null for compiled-in modules. A module
        keeps it and is destroyed through it.
    */
    virtual DynamicDspLibrary::Ptr getLibrary() const               { return {}; }

    /** The script processor that loaded the factory last (null until one did). */
    ProcessorWithScriptingContent* getProcessor() const noexcept;
    void setProcessor (ProcessorWithScriptingContent* newProcessor);

    /** True for a plain file name, the names of libraries: not empty, not "." or "..", and
        without a separator ('/' or '\\') or a control character. A dot or a blank is part
        of the name ("my.dsp" is the file "my.dsp" and its ending).
    */
    static bool isValidLibraryName (const juce::String& name);

protected:
    /** Builds and initialises the instance of a module of this factory (shared by both kinds
        of factory); throws a String when the module cannot be made.
    */
    juce::var createInstance (const juce::String& moduleName);

private:
    mutable juce::SpinLock processorLock;
    juce::WeakReference<ProcessorWithScriptingContent> processor;

    JUCE_DECLARE_NON_COPYABLE (DspFactory)
};

} // namespace kobu
