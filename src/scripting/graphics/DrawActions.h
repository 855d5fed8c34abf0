#pragma once

#include "update/dispatch/HashedId.h"

#include <juce_events/juce_events.h>
#include <juce_graphics/juce_graphics.h>

#include <atomic>

namespace kobu
{

/**
    Recorded drawing steps of a script paint routine.

    A paint routine does not paint directly: its graphics object records actions into a
    Handler on the thread that runs the script and ends with flush(), which publishes the
    list. A component that shows the result (a BorderPanel) is told on the message thread and
    replays the last published list through a Handler::Iterator:

    @code
    // script thread
    handler.addDrawAction (new FillAllAction (juce::Colours::black));
    handler.flush();

    // message thread, in paint()
    DrawActions::Handler::Iterator it (&handler);
    it.render (g, getWidth(), getHeight(), g.getInternalContext().getPhysicalPixelScaleFactor());
    @endcode

    Recording takes no lock (only the recording thread touches the list being recorded); the
    flush and the painter's snapshot take a spin lock held only for swapping and copying
    references, never while drawing.

    Most actions draw straight into the context they are given. An action that works on pixels
    (a layer with image effects, a shadow of what was drawn before) answers wantsCachedImage():
    the list is then drawn into a main image at the display's pixel scale, the action gets an
    image of its own (or the main image itself when it draws on its parent) and the main image
    is drawn back onto the component at the end.
*/
namespace DrawActions
{

class LayerEffectContext;

/** One recorded drawing step. */
class ActionBase : public juce::ReferenceCountedObject
{
public:
    using Ptr = juce::ReferenceCountedObjectPtr<ActionBase>;

    ActionBase() = default;
    ~ActionBase() override { masterReference.clear(); }

    /** Draws the step into the context; what it changes of the context's state stays for the
        steps after it.
    */
    virtual void perform (juce::Graphics& g) = 0;

    /** True when the step needs an image of its own to work on (see the class comment). */
    virtual bool wantsCachedImage() const                      { return false; }

    /** True when the step works on the main image itself instead of an image of its own. */
    virtual bool wantsToDrawOnParent() const                         { return false; }

    /** The name of the step's kind ("fillRect", "layer", ...): its text, the text's length
        in bytes and its hash, as a literal name of the dispatch system.
    */
    virtual dispatch::HashedId getActionName() const = 0;

    /** Gives the step the image it draws into and the image of everything drawn before it. */
    virtual void setCachedImage (juce::Image newActionImage, juce::Image newMainImage)
    {
        actionImage = newActionImage;
        mainImage = newMainImage;
    }

    /** The physical pixels per logical pixel of the paint in progress. */
    virtual void setScaleFactor (float newScale)              { scaleFactor = newScale; }

protected:
    juce::Image actionImage, mainImage;
    float scaleFactor = 1.0f;

private:
    JUCE_DECLARE_WEAK_REFERENCEABLE (ActionBase)
    JUCE_DECLARE_NON_COPYABLE (ActionBase)
};

//==============================================================================
/** An effect that a layer applies to its pixels after its actions have drawn them. */
class PostActionBase : public juce::ReferenceCountedObject
{
public:
    using Ptr = juce::ReferenceCountedObjectPtr<PostActionBase>;

    ~PostActionBase() override = default;

    /** Changes the layer image of the context. */
    virtual void applyToLayer (LayerEffectContext& context) = 0;

    /** True when the effect takes one scratch image from the layer. */
    virtual bool needsScratchImage() const                     { return false; }
};

/** An image that a layer lends to its effects; the layer keeps it between paints. */
struct ScratchImage
{
    juce::Image image;
};

/** What the effects of one run of a layer share: the layer image, opened once for writing, its
    scale and the layer's scratch images.
*/
class LayerEffectContext
{
public:
    LayerEffectContext (juce::OwnedArray<ScratchImage>& scratchImages, juce::Image& layerImage, float scale);

    /** The next scratch entry of this run: the entry at the next index, else the last one,
        else a new one.
    */
    ScratchImage& getNextScratchImage();

    juce::OwnedArray<ScratchImage>& scratch;
    int nextScratchIndex = 0;
    juce::Image image;
    juce::Image::BitmapData pixels;
    float scaleFactor = 1.0f;

    JUCE_DECLARE_NON_COPYABLE (LayerEffectContext)
};

//==============================================================================
/** A step that owns actions of its own and paints them as a group (in a saved graphics
    state, so that what they change of it does not leak out), then applies its post effects
    to what they drew.
*/
class ActionLayer : public ActionBase
{
public:
    explicit ActionLayer (bool shouldDrawOnParent = false) : drawOnParent (shouldDrawOnParent) {}

    void perform (juce::Graphics& g) override;
    bool wantsCachedImage() const override;
    bool wantsToDrawOnParent() const override                         { return drawOnParent; }
    dispatch::HashedId getActionName() const override;
    void setCachedImage (juce::Image newActionImage, juce::Image newMainImage) override;
    void setScaleFactor (float newScale) override;

    void addDrawAction (ActionBase* a)                          { internalActions.add (a); }
    int getNumActions() const noexcept                          { return internalActions.size(); }
    ActionBase* getAction (int index) const noexcept            { return internalActions[index].get(); }

    void addPostAction (PostActionBase* a)                      { postActions.add (a); }
    int getNumPostActions() const noexcept                      { return postActions.size(); }
    PostActionBase* getPostAction (int index) const noexcept    { return postActions[index].get(); }

protected:
    void drawActionsAndEffects (juce::Graphics& g);

    bool drawOnParent = false;
    juce::ReferenceCountedArray<ActionBase> internalActions;
    juce::ReferenceCountedArray<PostActionBase> postActions;
    juce::OwnedArray<ScratchImage> scratchImages;
};

/** A layer that draws its actions into an image of its own and blends that onto the image
    below it with one of the blend modes of ImageEffects.
*/
class BlendingLayer : public ActionLayer
{
public:
    BlendingLayer (int blendModeIndex, float alphaToUse);
    ~BlendingLayer() override;

    void perform (juce::Graphics& g) override;
    bool wantsCachedImage() const override                      { return true; }
    dispatch::HashedId getActionName() const override;

    int getBlendMode() const noexcept                           { return blendMode; }
    float getAlpha() const noexcept                             { return alpha; }

private:
    float alpha = 1.0f;
    juce::Image blendImage;
    int blendMode = 0;
};

//==============================================================================
/**
    The noise images of every graphics object of the process, one per size and kind, made on
    first use and kept: panels of the same size draw the same pattern. One instance exists
    while any Handler does; the first handler makes it and the last one deletes it.

    Only the message thread looks up and adds maps (while painting).
*/
class NoiseMapCache
{
public:
    /** A counted handle to the one cache. */
    class Handle
    {
    public:
        Handle();
        ~Handle();

        NoiseMapCache* operator->() const noexcept              { return cache; }
        NoiseMapCache& operator*() const noexcept               { return *cache; }
        NoiseMapCache* get() const noexcept                     { return cache; }

    private:
        NoiseMapCache* cache = nullptr;
        JUCE_DECLARE_NON_COPYABLE (Handle)
    };

    /** The map of the size and kind, made when there is none. */
    juce::Image getNoiseMap (int width, int height, bool monochromatic);

    int getNumMaps() const noexcept                             { return maps.size(); }

    /** A new noise map (see the class comment of addNoise): grey levels or random colours
        with random alpha.
    */
    static juce::Image createNoiseMap (int width, int height, bool monochromatic);

private:
    struct Entry
    {
        int width = 0, height = 0;
        juce::Image image;
        bool monochromatic = false;
    };

    juce::Array<Entry> maps;
};

//==============================================================================
/** The recorder and publisher of one paint routine's actions. */
class Handler : private juce::AsyncUpdater
{
public:
    /** Told on the message thread after each flush. Held by weak reference. */
    class Listener
    {
    public:
        virtual ~Listener()                             { masterReference.clear(); }
        virtual void newPaintActionsAvailable() = 0;

    private:
        JUCE_DECLARE_WEAK_REFERENCEABLE (Listener)
    };

    /** A snapshot of the published list, taken under the lock; painting from it is not
        disturbed by a flush that happens meanwhile.
    */
    class Iterator
    {
    public:
        explicit Iterator (Handler* handler);

        ActionBase* getNextAction() noexcept;
        int getNumActions() const noexcept              { return actions.size(); }

        /** Replays the snapshot onto a component of the size (logical pixels) whose context
            has the physical pixel scale. Without an action that needs a cached image the
            actions draw into g directly; otherwise they draw into a main image of the size
            times the scale, which is drawn onto g at the end. g's state is restored
            afterwards.
        */
        void render (juce::Graphics& g, int width, int height, float displayScale,
                     juce::Image background = {});

        /** True when a step of the snapshot works on what lies below the component (a layer
            begun to draw on the parent): its owner then hands render() a picture of the
            parent's area as the background of the main image.
        */
        bool wantsToDrawOnParent() const;

        /** The whole pixels of a component of the size that a replay of the snapshot paints in
            an opaque colour before anything else, so that whatever lies below them is never
            seen: the pixels inside the first fill (fillAll, fillRect or fillRoundedRectangle,
            rounded corners left out) when nothing but colour and font changes precede it and
            its colour is opaque. Empty for any other list, and for a list that is drawn
            through a cached image. In the component's coordinates, within its bounds.
        */
        juce::RectangleList<int> getOpaquelyFilledArea (int width, int height) const;

    private:
        juce::WeakReference<Handler> owner;
        juce::ReferenceCountedArray<ActionBase> actions;
        int index = 0;
    };

    Handler() = default;
    ~Handler() override;

    /** Records an action into the open layer, or into the list being recorded. Recording
        thread; no lock.
    */
    void addDrawAction (ActionBase* newAction);

    /** Records the layer and makes it the target of the following actions. */
    void beginLayer (ActionLayer* layer);

    /** Closes the innermost open layer; nothing when none is open. */
    void endLayer();

    /** The innermost open layer, or null. Recording thread. */
    ActionLayer* getCurrentLayer() const noexcept;

    /** Publishes the recorded list, releases the one painted before and empties the layer
        stack (a layer left open stays in the list it was recorded into). The listeners are
        told asynchronously.
    */
    void flush();

    /** Drops what was recorded since the last flush and publishes an empty list: a paint
        routine that failed draws nothing. Recording thread.
    */
    void flushNothing();

    /** Adds a listener unless it is there already (message thread). */
    void addDrawActionListener (Listener* l);
    void removeDrawActionListener (Listener* l);
    int getNumListeners() const noexcept                { return listeners.size(); }

    /** The noise maps shared by every handler of the process. */
    NoiseMapCache& getNoiseMapCache() const noexcept    { return *noiseMaps; }

    /** The pixel scale of the latest replay (1 before the first). Any thread. */
    float getScaleFactor() const noexcept               { return lastScaleFactor.load(); }

    /** Where the panel that replays the list sits in the component its paint renders into
        (the component an OpenGL context is attached to), in logical pixels. Shaders place
        their coordinates and read their pixels back by it. Set by the panel before it
        replays; read where it paints.
    */
    void setPanelPosition (juce::Point<int> positionInRenderTarget) noexcept  { panelPosition = positionInRenderTarget; }
    juce::Point<int> getPanelPosition() const noexcept  { return panelPosition; }

    /** Called with the text of errors found while recording (set once by the owner). */
    std::function<void (const juce::String&)> errorFunction;

private:
    void handleAsyncUpdate() override;

    juce::Array<juce::WeakReference<Listener>> listeners;
    juce::SpinLock lock;
    juce::ReferenceCountedArray<ActionLayer> layerStack;
    juce::ReferenceCountedArray<ActionBase> currentActions;
    juce::ReferenceCountedArray<ActionBase> nextActions;
    NoiseMapCache::Handle noiseMaps;
    std::atomic<float> lastScaleFactor { 1.0f };
    juce::Point<int> panelPosition;

    JUCE_DECLARE_WEAK_REFERENCEABLE (Handler)
    JUCE_DECLARE_NON_COPYABLE (Handler)
};

} // namespace DrawActions
} // namespace kobu
