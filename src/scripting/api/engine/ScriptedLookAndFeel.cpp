#include "scripting/api/engine/ScriptedLookAndFeel.h"

#include "frontend/controller/JavascriptThreadPool.h"
#include "frontend/controller/MainController.h"
#include "update/threading/LockHelpers.h"
#include "update/ReadWriteSpinLock.h"
#include "identifiers/StaticTypefaces.h"
#include "resources/expansions/ExpansionHandler.h"
#include "resources/pools/PoolReference.h"
#include "scripting/api/LambdaValueInformation.h"
#include "scripting/api/WeakCallbackHolder.h"
#include "scripting/engine/KobuJavascriptEngine.h"
#include "scripting/components/StyleSheetValueFromVar.h"
#include "scripting/processors/JavascriptProcessor.h"
#include "scripting/processors/ProcessorWithScriptingContent.h"

#include <optional>

namespace kobu::ScriptingObjects
{

namespace
{
    using V = const juce::var&;

    ScriptedLookAndFeel& scriptedLafOf (ApiClass* o) noexcept      { return static_cast<ScriptedLookAndFeel&> (*o); }

    /** A script function or inline function (anything else in the table is not called). */
    bool isScriptedLafCallable (const juce::var& v)
    {
        return dynamic_cast<WeakCallbackHolder::CallableObject*> (v.getObject()) != nullptr;
    }

    /** How many DrawingReadHolds the calling thread holds. */
    thread_local int scriptedLafReadHoldsOfThread = 0;

    /** Holds the write side unless the calling thread holds it already. */
    struct ScriptedLafWrite
    {
        explicit ScriptedLafWrite (ReadWriteSpinLock* l) noexcept : lock (l)
        {
            // A paint function that releases the last reference of an object would wait for
            // its own read side: it is the only reader that can be inside then.
            if (lock != nullptr && ! lock->isWriteLockedByCurrentThread()
                && ! ScriptedLookAndFeel::DrawingReadHold::isHeldByCurrentThread())
                entered = lock->enterWrite() == ReadWriteSpinLock::WriteState::entered;
        }

        ~ScriptedLafWrite() noexcept
        {
            if (entered)
                lock->exitWrite();
        }

        ReadWriteSpinLock* lock;
        bool entered = false;
    };

    namespace scriptedLafMethods
    {
        juce::var registerFunction (ApiClass* o, V name, V f)      { scriptedLafOf (o).registerFunction (name, f); return juce::var::undefined(); }
        juce::var setGlobalFont (ApiClass* o, V name, V size)      { scriptedLafOf (o).setGlobalFont (name.toString(), (float) size); return juce::var::undefined(); }
        juce::var loadImage (ApiClass* o, V ref, V name)           { scriptedLafOf (o).loadImage (ref.toString(), name.toString()); return juce::var::undefined(); }
        juce::var unloadAllImages (ApiClass* o)                    { scriptedLafOf (o).unloadAllImages(); return juce::var::undefined(); }
        juce::var isImageLoaded (ApiClass* o, V name)              { return scriptedLafOf (o).isImageLoaded (name.toString()); }
        juce::var setInlineStyleSheet (ApiClass* o, V code)        { scriptedLafOf (o).setInlineStyleSheet (code.toString()); return juce::var::undefined(); }
        juce::var setStyleSheet (ApiClass* o, V fileName)          { scriptedLafOf (o).setStyleSheet (fileName.toString()); return juce::var::undefined(); }

        juce::var setStyleSheetProperty (ApiClass* o, V name, V value, V type)
        {
            scriptedLafOf (o).setStyleSheetProperty (name.toString(), value, type.toString());
            return juce::var::undefined();
        }
    } // namespace scriptedLafMethods

    /** The object as the "this" of one call of its functions.

        Drawing holds no reference to the object of its own (see DrawingReadHold): a call
        takes one only while the object still has others, since an object whose last
        reference went is in its destructor, waiting for this drawing to end, and must get no
        new one (isValid() is then false and the function is not called). The call holds the
        script lock, so no script drops a reference meanwhile.

        When the call leaves this reference the last one (its function let the object go),
        the object is released later on the message thread: the look-and-feel that asked
        still uses it until its drawing ends.
    */
    class ThisForCall
    {
    public:
        explicit ThisForCall (ScriptedLookAndFeel& o)
        {
            if (o.getReferenceCount() > 0)
                value = juce::var (&o);
        }

        ~ThisForCall()
        {
            if (auto* obj = value.getObject(); obj != nullptr && obj->getReferenceCount() == 1)
                juce::MessageManager::callAsync ([last = std::move (value)] {});
        }

        bool isValid() const noexcept               { return value.isObject(); }
        const juce::var& get() const noexcept       { return value; }

    private:
        juce::var value;

        JUCE_DECLARE_NON_COPYABLE (ThisForCall)
    };

    /** The error of a registered function goes to the console, once (see callError). */
    void reportFunctionError (ScriptedLookAndFeel& o, const juce::String& text)
    {
        if (auto* mc = o.getMainController())
            mc->getConsoleHandler().addConsoleMessage (text, MainController::CodeHandler::Error, o.getOwnerProcessor());
    }
} // namespace

//==============================================================================
ScriptedLookAndFeel::DrawingReadHold::DrawingReadHold (MainController* mc) noexcept
{
    if (auto* pool = mc != nullptr ? mc->getJavascriptThreadPoolIfExists() : nullptr)
    {
        lock = &pool->getDrawingLock();
        state = lock->tryEnterRead();
    }

    if (isLocked())
        ++scriptedLafReadHoldsOfThread;
}

ScriptedLookAndFeel::DrawingReadHold::~DrawingReadHold() noexcept
{
    if (! isLocked())
        return;

    --scriptedLafReadHoldsOfThread;

    if (state == ReadWriteSpinLock::ReadState::counted)
        lock->exitRead();
}

bool ScriptedLookAndFeel::DrawingReadHold::isHeldByCurrentThread() noexcept
{
    return scriptedLafReadHoldsOfThread > 0;
}

//==============================================================================
ScriptedLookAndFeel::ScriptedLookAndFeel (ProcessorWithScriptingContent* processor, bool isGlobal)
    : ConstScriptingObject (processor, 0),
      ControlledObject (ProcessorWithScriptingContent::getMainControllerOf (processor)),
      globalFont (StaticTypefaces::getDefaultFont (14.0f)),
      functions (new juce::DynamicObject()),
      global (isGlobal)
{
    using namespace scriptedLafMethods;

    registerMethod2 ("registerFunction", scriptedLafMethods::registerFunction);
    registerMethod2 ("setGlobalFont", scriptedLafMethods::setGlobalFont);
    registerMethod2 ("loadImage", scriptedLafMethods::loadImage);
    registerMethod0 ("unloadAllImages", scriptedLafMethods::unloadAllImages);
    registerMethod1 ("isImageLoaded", scriptedLafMethods::isImageLoaded);
    registerMethod1 ("setInlineStyleSheet", scriptedLafMethods::setInlineStyleSheet);
    registerMethod1 ("setStyleSheet", scriptedLafMethods::setStyleSheet);
    registerMethod3 ("setStyleSheetProperty", scriptedLafMethods::setStyleSheetProperty);

    if (global)
        if (auto* mc = getMainController())
            mc->setScriptLookAndFeelObject (this);
}

ScriptedLookAndFeel::~ScriptedLookAndFeel()
{
    juce::Array<GraphicsCacheEntry> releasedCache;
    juce::Array<LoadedImage> releasedImages;

    {
        // Look-and-feels read their weak references under the read side: once this holds
        // the write side, no drawing uses the object, and none finds it afterwards.
        const ScriptedLafWrite sw (getDrawingLock());
        masterReference.clear();

        {
            const juce::SpinLock::ScopedLockType tl (functionLock);
            functions = juce::var::undefined();
        }

        {
            const juce::SpinLock::ScopedLockType sl (cacheLock);
            releasedCache.swapWith (graphicsCache);
        }

        releasedImages.swapWith (loadedImages);
    }
}

juce::Identifier ScriptedLookAndFeel::getObjectName() const
{
    static const juce::Identifier name ("ScriptLookAndFeel");
    return name;
}

juce::var ScriptedLookAndFeel::getOrCreateGlobal (ProcessorWithScriptingContent* processor)
{
    auto* mc = ProcessorWithScriptingContent::getMainControllerOf (processor);

    if (mc != nullptr)
    {
        const auto current = mc->getScriptLookAndFeelObject();

        if (auto* existing = dynamic_cast<ScriptedLookAndFeel*> (current.get()))
            return juce::var (existing);
    }

    return juce::var (new ScriptedLookAndFeel (processor, true));
}

void ScriptedLookAndFeel::releaseGlobalOf (ProcessorWithScriptingContent* processor)
{
    auto* mc = ProcessorWithScriptingContent::getMainControllerOf (processor);

    if (mc == nullptr)
        return;

    // Kept, its functions would be called in an engine that no longer exists: they fail, and
    // the widgets drawn with it show nothing, also once the new compile registers its own.
    // The reference held here goes on this thread, with the old engine's: the interface only
    // ever asks for the object, so it never releases it (its destructor would wait for this
    // compile's drawing lock).
    const auto current = mc->getScriptLookAndFeelObject();

    if (auto* existing = dynamic_cast<ScriptedLookAndFeel*> (current.get());
        existing != nullptr && existing->getScriptProcessor() == processor)
        mc->clearScriptLookAndFeelObjectIf (existing);
}

ReadWriteSpinLock* ScriptedLookAndFeel::getDrawingLock() const
{
    auto* mc = const_cast<ScriptedLookAndFeel*> (this)->getMainController();
    auto* pool = mc != nullptr ? mc->getJavascriptThreadPoolIfExists() : nullptr;
    return pool != nullptr ? &pool->getDrawingLock() : nullptr;
}

//==============================================================================
void ScriptedLookAndFeel::registerFunction (const juce::var& name, const juce::var& function)
{
    if (! isScriptedLafCallable (function))
        return;

    const auto id = name.toString();

    if (id.isEmpty())
        return;

    functionsRegistered = true;
    addCallbackObject (function);

    const juce::SpinLock::ScopedLockType tl (functionLock);

    if (auto* table = functions.getDynamicObject())
        table->setProperty (juce::Identifier (id), function);
}

void ScriptedLookAndFeel::setGlobalFont (const juce::String& fontName, float fontSize)
{
    if (auto* mc = getMainController())
        globalFont = mc->getFontFromString (fontName, fontSize).withHeight (fontSize);
    else
        globalFont = StaticTypefaces::getDefaultFont (fontSize);
}

void ScriptedLookAndFeel::loadImage (const juce::String& imageReference, const juce::String& prettyName)
{
    auto* mc = getMainController();

    if (mc == nullptr || mc->getExpansionHandler() == nullptr)
        return;

    const PoolHelpers::Reference ref (mc, imageReference, FileHandlerBase::Images);

    LoadedImage* existing = nullptr;

    for (auto& entry : loadedImages)
    {
        if (entry.prettyName == prettyName)
        {
            // Loaded already from this reference: nothing to do. A name whose last load
            // failed tries again.
            if (entry.image && entry.referenceHash == ref.getHashCode())
                return;

            existing = &entry;
            break;
        }
    }

    auto image = mc->getExpansionHandler()->loadImageReference (ref);

    // A name that is listed already takes what this load gave, in its place in the list and
    // without a report: a reference that no pool holds leaves it without a picture (it stays
    // listed, so isImageLoaded() still finds it).
    if (existing != nullptr)
    {
        existing->image = image;
        existing->referenceHash = ref.getHashCode();
        return;
    }

    if (! image)
    {
        reportSilently ("Image " + imageReference + " not found. ");
        return;
    }

    loadedImages.add ({ image, prettyName, ref.getHashCode() });
}

void ScriptedLookAndFeel::unloadAllImages()
{
    juce::Array<LoadedImage> released;
    released.swapWith (loadedImages);
}

bool ScriptedLookAndFeel::isImageLoaded (const juce::String& prettyName) const
{
    for (const auto& entry : loadedImages)
        if (entry.prettyName == prettyName)
            return true;

    return false;
}

juce::Image ScriptedLookAndFeel::getLoadedImage (const juce::String& prettyName) const
{
    for (const auto& entry : loadedImages)
        if (entry.prettyName == prettyName)
            if (auto* image = entry.image.getData())
                return *image;

    return {};
}

//==============================================================================
juce::String ScriptedLookAndFeel::createInlineStyleSheetName (const juce::String& code)
{
    juce::uint64 hash = 0;

    for (auto p = code.getCharPointer(); ! p.isEmpty();)
        hash = hash * 101u + (juce::uint64) p.getAndAdvance();

    return "inline_" + juce::String (hash);
}

void ScriptedLookAndFeel::setInlineStyleSheet (const juce::String& code)
{
    styleSheetName = createInlineStyleSheetName (code);
    setStyleSheetCode (code);
}

void ScriptedLookAndFeel::setStyleSheet (const juce::String& fileName)
{
    styleSheetName = fileName;

    if (! fileName.endsWith (".css"))
        reportSilently ("the file must have the .css extension.");

    auto* mc = getMainController();
    setStyleSheetCode (mc != nullptr ? mc->getEmbeddedScriptContent (fileName) : juce::String());
}

void ScriptedLookAndFeel::setStyleSheetCode (const juce::String& code)
{
    // The sheets are parsed by the look-and-feels that draw from them (scripting/laf/ui):
    // here the code is replaced and the graphics objects recorded with the old sheet go.
    juce::Array<GraphicsCacheEntry> released;

    {
        const ScriptedLafWrite sw (getDrawingLock());
        styleSheetCode = code;

        const juce::SpinLock::ScopedLockType sl (cacheLock);
        released.swapWith (graphicsCache);
    }
}

void ScriptedLookAndFeel::setStyleSheetProperty (const juce::String& variableName, const juce::var& value, const juce::String& type)
{
    if (variableName.isEmpty())
        return;

    additionalProperties.setProperty (juce::Identifier (variableName), getStyleSheetValueFromVar (value, type), nullptr);
}

//==============================================================================
juce::var ScriptedLookAndFeel::getFunction (const juce::Identifier& functionName) const
{
    // The script thread may register a function while the message thread draws.
    const juce::SpinLock::ScopedLockType tl (functionLock);

    if (auto* table = functions.getDynamicObject())
        if (auto* v = table->getProperties().getVarPointer (functionName))
            return *v;

    return {};
}

bool ScriptedLookAndFeel::isFunctionDefined (const juce::Identifier& functionName) const
{
    return isScriptedLafCallable (getFunction (functionName));
}

juce::ReferenceCountedObjectPtr<GraphicsObject> ScriptedLookAndFeel::getGraphicsObject (const juce::Identifier& name, const void* component)
{
    {
        const juce::SpinLock::ScopedLockType sl (cacheLock);

        for (const auto& e : graphicsCache)
            if (e.component == component && e.functionName == name)
                return e.graphics;
    }

    juce::ReferenceCountedObjectPtr<GraphicsObject> g (new GraphicsObject (getScriptProcessor(), this));

    const juce::SpinLock::ScopedLockType sl (cacheLock);
    graphicsCache.add ({ g, name, component });
    return g;
}

void ScriptedLookAndFeel::removeGraphicsCacheEntriesFor (const void* component)
{
    juce::Array<GraphicsCacheEntry> released;

    {
        const juce::SpinLock::ScopedLockType sl (cacheLock);

        for (int i = graphicsCache.size(); --i >= 0;)
        {
            if (graphicsCache.getReference (i).component == component)
            {
                released.add (graphicsCache.getReference (i));
                graphicsCache.remove (i);
            }
        }
    }
}

int ScriptedLookAndFeel::getNumGraphicsCacheEntries() const
{
    const juce::SpinLock::ScopedLockType sl (cacheLock);
    return graphicsCache.size();
}

namespace
{
    /** The script lock, tried: a paint function runs on the message thread and must never run
        beside the script thread's callbacks in the same engine. While the script thread holds
        the lock the paint replays its last recording (or the framework draws), and the next
        paint asks again.
    */
    class ScriptLockTry
    {
    public:
        explicit ScriptLockTry (ProcessorWithScriptingContent* scriptProcessor)
        {
            auto* p = dynamic_cast<Processor*> (scriptProcessor);

            if (auto* mc = p != nullptr ? p->getMainController() : nullptr)
                lock.emplace (mc->getEngineLocks(), LockHelpers::Type::ScriptLock);
        }

        bool isLocked() const noexcept      { return lock.has_value() && lock->isLocked(); }

    private:
        std::optional<LockHelpers::ScopedTryLock> lock;
    };
} // namespace

bool ScriptedLookAndFeel::callWithGraphics (juce::Graphics& g, const juce::Identifier& functionName, const juce::var& properties,
                                            const void* component, juce::Rectangle<int> componentBounds, bool* wasBusy,
                                            const std::function<juce::Image()>& parentPicture)
{
    if (lastResult.failed())
        return false;

    const auto function = getFunction (functionName);

    if (! isScriptedLafCallable (function))
        return false;

    auto graphics = getGraphicsObject (functionName, component);
    std::optional<ThisForCall> self;   // released last: the object lives until this returns

    {
        const DrawingReadHold sr (getMainController());
        const ScriptLockTry scriptLock (getScriptProcessor());

        if (sr.isLocked() && scriptLock.isLocked())
            self.emplace (*this);

        const bool mayCall = self.has_value() && self->isValid();

        if (wasBusy != nullptr)
            *wasBusy = ! mayCall;

        if (mayCall)
        {
            auto* jp = dynamic_cast<JavascriptProcessor*> (getScriptProcessor());
            auto* engine = jp != nullptr ? jp->getScriptEngine() : nullptr;

            if (engine != nullptr)
            {
                lastResult = juce::Result::ok();

                juce::var args[2] = { juce::var (graphics.get()), properties };
                const juce::var::NativeFunctionArgs callArgs (self->get(), args, 2);
                juce::String error;
                engine->invokeScriptFunction (function, callArgs, &error);

                if (error.isNotEmpty())
                {
                    // Reported once: from now on the widgets draw as the framework does.
                    lastResult = juce::Result::fail (error);
                    reportFunctionError (*this, functionName.toString() + ": " + error);
                }
                else
                {
                    graphics->drawActionHandler.flush();
                }
            }
        }
    }

    // A failed call is not flushed: this paint shows the last complete recording (never half
    // of the failed one), and from then on the framework draws.
    replayRecording (g, *graphics, component, componentBounds, parentPicture);
    return true;
}

void ScriptedLookAndFeel::replayRecording (juce::Graphics& g, GraphicsObject& graphics, const void* component,
                                           juce::Rectangle<int> componentBounds,
                                           const std::function<juce::Image()>& parentPicture)
{
    DrawActions::Handler::Iterator it (&graphics.drawActionHandler);

    if (component != nullptr)
    {
        juce::Image background;

        if (parentPicture != nullptr && it.wantsToDrawOnParent())
            background = parentPicture();

        graphics.drawActionHandler.setPanelPosition (componentBounds.getPosition());
        it.render (g, componentBounds.getWidth(), componentBounds.getHeight(),
                   g.getInternalContext().getPhysicalPixelScaleFactor(), background);
    }
    else
    {
        const juce::Graphics::ScopedSaveState ss (g);

        while (auto* action = it.getNextAction())
            action->perform (g);
    }
}

juce::ReferenceCountedObjectPtr<GraphicsObject> ScriptedLookAndFeel::getCachedGraphicsObject (const juce::Identifier& name, const void* component) const
{
    const juce::SpinLock::ScopedLockType sl (cacheLock);

    for (const auto& e : graphicsCache)
        if (e.component == component && e.functionName == name)
            return e.graphics;

    return nullptr;
}

juce::var ScriptedLookAndFeel::callFunctionWithObject (const juce::Identifier& functionName, const juce::var& argument)
{
    const DrawingReadHold sr (getMainController());
    const ScriptLockTry scriptLock (getScriptProcessor());

    if (! sr.isLocked() || ! scriptLock.isLocked())
        return {};

    const auto function = getFunction (functionName);

    if (! isScriptedLafCallable (function))
        return {};

    auto* jp = dynamic_cast<JavascriptProcessor*> (getScriptProcessor());
    auto* engine = jp != nullptr ? jp->getScriptEngine() : nullptr;

    if (engine == nullptr)
        return {};

    const ThisForCall self (*this);

    if (! self.isValid())
        return {};

    juce::var arg (argument);
    const juce::var::NativeFunctionArgs callArgs (self.get(), &arg, 1);
    juce::String error;
    auto result = engine->invokeScriptFunction (function, callArgs, &error);
    return error.isEmpty() ? result : juce::var();
}

//==============================================================================
int ScriptedLookAndFeel::getNumChildElements() const
{
    const juce::SpinLock::ScopedLockType tl (functionLock);

    if (auto* table = functions.getDynamicObject())
        return table->getProperties().size();

    return 0;
}

juce::ReferenceCountedObjectPtr<DebugInformationBase> ScriptedLookAndFeel::getChildElement (int index)
{
    juce::Identifier name;
    Location location;

    {
        const juce::SpinLock::ScopedLockType tl (functionLock);

        if (auto* table = functions.getDynamicObject(); table != nullptr && juce::isPositiveAndBelow (index, table->getProperties().size()))
            name = table->getProperties().getName (index);

        location = getLocationLocked();
    }

    if (name.isNull())
        return nullptr;

    juce::WeakReference<ScriptedLookAndFeel> weakThis (this);

    // Made without the table's lock: the entry reads its value (under that lock) at once.
    return new LambdaValueInformation ([weakThis, index]() -> juce::var
    {
        if (auto* o = weakThis.get())
        {
            const juce::SpinLock::ScopedLockType tl (o->functionLock);

            if (auto* table = o->functions.getDynamicObject(); table != nullptr && juce::isPositiveAndBelow (index, table->getProperties().size()))
                return table->getProperties().getValueAt (index);
        }

        return juce::var::undefined();
    }, juce::Identifier ("%PARENT%." + name.toString()), {}, getTypeNumber(), location);
}

DebugableObjectBase::Location ScriptedLookAndFeel::getLocation() const
{
    const juce::SpinLock::ScopedLockType tl (functionLock);
    return getLocationLocked();
}

DebugableObjectBase::Location ScriptedLookAndFeel::getLocationLocked() const
{
    // The first function that has a place in the code: a callable without one (a broadcaster
    // registered as a drawing function) would send the debugger nowhere.
    if (auto* table = functions.getDynamicObject())
    {
        for (const auto& nv : table->getProperties())
        {
            if (auto* f = dynamic_cast<DebugableObjectBase*> (nv.value.getObject()))
            {
                const auto location = f->getLocation();

                if (location.fileName.isNotEmpty() || location.charNumber != 0)
                    return location;
            }
        }
    }

    return {};
}

} // namespace kobu::ScriptingObjects
