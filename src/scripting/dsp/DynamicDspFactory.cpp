#include "scripting/dsp/DynamicDspFactory.h"

#include "resources/handlers/FrontendHandler.h"
#include "scripting/dsp/DspFactoryRegistry.h"

namespace kobu
{

DynamicDspFactory::DynamicDspFactory (const juce::String& name, const juce::String& arguments)
    : libraryName (name),
      id (name.isNotEmpty() ? juce::Identifier (name) : juce::Identifier()),
      argumentText (arguments)
{
    openLibrary();

    setMethod ("unloadToRecompile", [] (const juce::var::NativeFunctionArgs& args) -> juce::var
    {
        if (auto* f = dynamic_cast<DynamicDspFactory*> (args.thisObject.getObject()))
            f->unloadToRecompile();

        return juce::var::undefined();
    });

    setMethod ("reloadAfterRecompile", [] (const juce::var::NativeFunctionArgs& args) -> juce::var
    {
        if (auto* f = dynamic_cast<DynamicDspFactory*> (args.thisObject.getObject()))
            f->reloadAfterRecompile();

        return juce::var::undefined();
    });

    setProperty ("LoadingSuccessful", (int) LoadingSuccessful);
    setProperty ("Uninitialised", (int) Uninitialised);
    setProperty ("MissingLibrary", (int) MissingLibrary);
    setProperty ("NoValidLibrary", (int) NoValidLibrary);
    setProperty ("NoVersionMatch", (int) NoVersionMatch);
}

DynamicDspFactory::~DynamicDspFactory() = default;

juce::File DynamicDspFactory::getLibraryFolder()
{
    return FrontendHandler::getAppDataDirectory().getChildFile ("lib");
}

juce::StringArray DynamicDspFactory::getLibraryFileEndings()
{
    juce::StringArray endings { ".dylib" };
    endings.addIfNotAlreadyThere (getLibraryFileExtension());
    return endings;
}

juce::File DynamicDspFactory::getLibraryFile (const juce::String& name)
{
    jassert (isValidLibraryName (name));

    // Put together as a path, not through getChildFile(): a name such as "~x" stays a name.
    const auto folder = getLibraryFolder();
    const auto endings = getLibraryFileEndings();

    for (const auto& ending : endings)
        if (juce::File f (folder.getFullPathName() + juce::File::getSeparatorString() + name + ending); f.existsAsFile())
            return f;

    return juce::File (folder.getFullPathName() + juce::File::getSeparatorString() + name + endings[0]);
}

const char* DynamicDspFactory::getLibraryFileExtension() noexcept
{
   #if JUCE_MAC
    return ".dylib";
   #elif JUCE_WINDOWS
    return ".dll";
   #else
    return ".so";
   #endif
}

void DynamicDspFactory::openLibrary()
{
    const juce::ScopedLock sl (lock);
    library = nullptr;

    if (! isValidLibraryName (libraryName) || ! DspFactoryRegistry::areModuleLibrariesAllowed())
    {
        errorCode = MissingLibrary;
        return;
    }

    const auto folder = getLibraryFolder();

    if (! folder.isDirectory())
    {
        errorCode = MissingLibrary;
        return;
    }

    const auto file = getLibraryFile (libraryName);

    // The name has no separators, so the file lies directly in the folder; the check keeps it so.
    if (! file.existsAsFile() || file.getParentDirectory() != folder)
    {
        errorCode = MissingLibrary;
        return;
    }

    library = new DynamicDspLibrary (file);

    if (auto initialise = library->getInitialiseFunction())
    {
        unloadedForRecompile = false;
        errorCode = initialise (argumentText.toRawUTF8());
    }
    else
    {
        errorCode = NoValidLibrary;
    }
}

juce::var DynamicDspFactory::createModule (const juce::String& moduleName)
{
    if (isUnloadedForRecompile())
        throw juce::String ("Can't load modules for \"unloaded for recompile\" Libraries");

    return createInstance (moduleName);
}

DspBaseObject* DynamicDspFactory::createDspObject (const juce::String& moduleName)
{
    if (auto l = getLibrary())
        return l->createDspObject (moduleName);

    return nullptr;
}

void DynamicDspFactory::destroyDspObject (DspBaseObject* object)
{
    if (auto l = getLibrary())
        l->destroyDspObject (object);
}

juce::var DynamicDspFactory::getModuleList()
{
    auto l = getLibrary();

    if (l == nullptr)
        return juce::var::undefined();

    auto moduleList = l->getModuleListFunction();

    if (moduleList == nullptr)
        throw "getModuleList not implemented in Dynamic Library " + libraryName;

    juce::Array<juce::var> names;

    if (auto* list = moduleList())
        for (int i = 0; i < DynamicDspLibrary::maxNumModuleNames && list[i] != nullptr; ++i)
            names.add (juce::String::fromUTF8 (list[i]));

    return names;
}

juce::var DynamicDspFactory::getErrorCode() const
{
    const juce::ScopedLock sl (lock);
    return errorCode;
}

void DynamicDspFactory::unloadLibrary()
{
    const juce::ScopedLock sl (lock);
    library = nullptr;
}

DynamicDspLibrary::Ptr DynamicDspFactory::getLibrary() const
{
    const juce::ScopedLock sl (lock);
    return library != nullptr && library->isOpen() ? library : nullptr;
}

void DynamicDspFactory::unloadToRecompile()
{
    const juce::ScopedLock sl (lock);

    if (unloadedForRecompile)
        return;

    unloadLibrary();
    unloadedForRecompile = true;
}

void DynamicDspFactory::reloadAfterRecompile()
{
    const juce::ScopedLock sl (lock);

    if (! unloadedForRecompile)
        return;

    unloadedForRecompile = false;
    openLibrary();
}

bool DynamicDspFactory::isUnloadedForRecompile() const
{
    const juce::ScopedLock sl (lock);
    return unloadedForRecompile;
}

} // namespace kobu
