#pragma once

#include "scripting/dsp/DspFactory.h"

namespace kobu
{

/** A factory whose modules come from a module library file (see DynamicDspLibrary).

    The file is "lib/<name>" and the platform's ending for libraries of its dynamic loader
    (getLibraryFileExtension()) below the application data folder. Only a plain name
    (DspFactory::isValidLibraryName(): letters, digits, '_' and '-') is looked for, so the
    file is always directly inside that folder; any other name (a dot, a blank, a separator)
    opens nothing and gives "MissingLibrary". The factory exists also when the file could not
    be opened: its error code says why.

    | 0 "LoadingSuccessful" | or what the library's "initialise" returned |
    | 1 "Uninitialised"     | returned by the library |
    | 2 "MissingLibrary"    | no folder or no file (or a test switched the loading off) |
    | 3 "NoValidLibrary"    | the file could not be opened or has no "initialise" |
    | 4 "NoVersionMatch"    | returned by the library |

    Script methods besides those of DspFactory: "unloadToRecompile"() lets go of the library
    so that it can be rebuilt (modules made before keep it mapped until they end), and
    "reloadAfterRecompile"() opens the file again. The error codes are properties of the
    object. Any thread; the factory's lock guards its library and state.
*/
class DynamicDspFactory : public DspFactory
{
public:
    using Ptr = juce::ReferenceCountedObjectPtr<DynamicDspFactory>;

    enum ErrorCode
    {
        LoadingSuccessful = 0,
        Uninitialised,
        MissingLibrary,
        NoValidLibrary,
        NoVersionMatch
    };

    /** Opens the library when loading module libraries is allowed (see
        DspFactoryRegistry::setModuleLibrariesAllowed()).
    */
    DynamicDspFactory (const juce::String& libraryName, const juce::String& argumentText);
    ~DynamicDspFactory() override;

    juce::Identifier getId() const override                         { return id; }
    juce::var createModule (const juce::String& moduleName) override;
    DspBaseObject* createDspObject (const juce::String& moduleName) override;
    void destroyDspObject (DspBaseObject* object) override;
    juce::var getModuleList() override;
    juce::var getErrorCode() const override;
    void unloadLibrary() override;
    DynamicDspLibrary::Ptr getLibrary() const override;

    void unloadToRecompile();
    void reloadAfterRecompile();

    bool isUnloadedForRecompile() const;

    /** The folder of the module libraries: "lib" below the application data folder. */
    static juce::File getLibraryFolder();

    /** The file of a library name (the name must be valid). */
    static juce::File getLibraryFile (const juce::String& libraryName);

    /** The ending of library files for this platform's dynamic loader: ".dylib" on macOS,
        ".dll" on Windows, ".so" elsewhere.

        A module library is built for one platform's loader and carries that platform's
        ending: on Linux dlopen() loads ELF shared objects, named ".so". A ".dylib" looked for
        on Linux could only be a macOS library, which the loader cannot open, so each platform
        looks for its own ending (macOS keeps ".dylib").
    */
    static const char* getLibraryFileExtension() noexcept;

private:
    void openLibrary();

    const juce::String libraryName;
    const juce::Identifier id;
    const juce::String argumentText;

    juce::CriticalSection lock;
    DynamicDspLibrary::Ptr library;
    bool unloadedForRecompile = false;
    int errorCode = LoadingSuccessful;

    JUCE_DECLARE_NON_COPYABLE (DynamicDspFactory)
};

} // namespace kobu
