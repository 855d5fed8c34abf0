/*
 * Replays recorded drawing steps, either straight into the painter's context or, when a step works
 * on pixels, through a main image at the display's scale. Handler collects steps in nextActions or
 * in the innermost open layer, and flush() swaps the list into currentActions under the spin lock;
 * an Iterator copies that list under the same lock and draws from its copy. render() gives each
 * caching step its scale and images before performing it, and layers pass both on to the steps
 * inside them. Effects run after a layer's steps, on the pixels these left.
 */
#include "scripting/graphics/DrawActions.h"

#include "scripting/graphics/ImageEffects.h"
#include "scripting/graphics/ScriptedDrawActions.h"

#include <cmath>
#include <optional>

namespace kobu::DrawActions
{

namespace
{
    // The scale at which contexts on cached images draw; the images themselves are sized
    // with the uncapped scale.
    constexpr float maxDrawingScale = 4.0f;

    // render() divides by the result, so the lower limit also keeps it away from zero.
    float cappedScale (float scale) noexcept
    {
        return juce::jlimit (0.01f, maxDrawingScale, scale);
    }
}

//==============================================================================
LayerEffectContext::LayerEffectContext (juce::OwnedArray<ScratchImage>& scratchImages, juce::Image& layerImage, float scale)
    : scratch (scratchImages),
      image (layerImage),
      pixels (layerImage, juce::Image::BitmapData::readWrite),
      scaleFactor (scale)
{
}

ScratchImage& LayerEffectContext::getNextScratchImage()
{
    if (nextScratchIndex < scratch.size())
        return *scratch[nextScratchIndex++];

    // drawActionsAndEffects() provides one entry for each effect that asks for one, so this is
    // reached only when effects take more than they announced.
    if (auto* last = scratch.getLast())
        return *last;

    return *scratch.add (new ScratchImage());
}

//==============================================================================
void ActionLayer::perform (juce::Graphics& g)
{
    const juce::Graphics::ScopedSaveState ss (g);
    drawActionsAndEffects (g);
}

void ActionLayer::drawActionsAndEffects (juce::Graphics& g)
{
    for (auto* a : internalActions)
        a->perform (g);

    // Effects need the pixels: a layer that is replayed straight into a component's context
    // (no image was given to it) draws its actions and skips them.
    if (postActions.isEmpty() || ! actionImage.isValid())
        return;

    int numScratch = 0;

    for (auto* p : postActions)
        if (p->needsScratchImage())
            ++numScratch;

    // The array only grows, so entries from an earlier paint are used again.
    while (scratchImages.size() < numScratch)
        scratchImages.add (new ScratchImage());

    // The context holds the layer's pixels open for its whole life, so it is made only after the
    // actions have drawn.
    LayerEffectContext context (scratchImages, actionImage, scaleFactor);

    for (auto* p : postActions)
        p->applyToLayer (context);
}

// A nested layer answers by the same rule, so an effect at any depth makes the outer layer need an
// image as well.
bool ActionLayer::wantsCachedImage() const
{
    if (! postActions.isEmpty())
        return true;

    for (auto* a : internalActions)
        if (a->wantsCachedImage())
            return true;

    return false;
}

dispatch::HashedId ActionLayer::getActionName() const
{
    return dispatch::HashedId::fromLiteral ("layer");
}

void ActionLayer::setCachedImage (juce::Image newActionImage, juce::Image newMainImage)
{
    ActionBase::setCachedImage (newActionImage, newMainImage);

    // The actions of a layer work on the layer's own image: it is their main image too.
    for (auto* a : internalActions)
        a->setCachedImage (newActionImage, newActionImage);
}

void ActionLayer::setScaleFactor (float newScale)
{
    ActionBase::setScaleFactor (newScale);

    for (auto* a : internalActions)
        a->setScaleFactor (newScale);
}

//==============================================================================
BlendingLayer::BlendingLayer (int blendModeIndex, float alphaToUse)
    : ActionLayer (true),
      alpha (alphaToUse),
      blendMode (blendModeIndex)
{
}

BlendingLayer::~BlendingLayer()
{
    blendImage = {};
}

dispatch::HashedId BlendingLayer::getActionName() const
{
    return dispatch::HashedId::fromLiteral ("blendLayer");
}

void BlendingLayer::perform (juce::Graphics& g)
{
    // Without a target there is nothing to blend onto: the steps go straight into g, and blend
    // mode and alpha have no effect.
    if (! actionImage.isValid())
    {
        ActionLayer::perform (g);
        return;
    }

    // setCachedImage() below replaces actionImage, so the target is kept here for the blend and
    // for putting it back afterwards.
    auto target = actionImage;
    blendImage = juce::Image (juce::Image::ARGB, target.getWidth(), target.getHeight(), true);

    // The layer and its steps now work on the new image, so post effects change only this layer's
    // drawing and not the target.
    ActionLayer::setCachedImage (blendImage, blendImage);

    {
        // The inner block ends this context, and with it any pending drawing, before the blend
        // reads the pixels.
        juce::Graphics bg (blendImage);
        // A new context has no transform, so the scale that render() set on g has to be applied
        // again.
        bg.addTransform (juce::AffineTransform::scale (cappedScale (scaleFactor)));
        ActionLayer::perform (bg);
    }

    ImageEffects::applyBlend (target, blendImage, blendMode, alpha, {});

    // The next replay gives this layer its target again; until then it points at it, not at
    // the image it drew into.
    ActionLayer::setCachedImage (target, mainImage);
}

//==============================================================================
namespace
{
    juce::SpinLock noiseCacheLock;
    NoiseMapCache* noiseCacheInstance = nullptr;
    int noiseCacheUsers = 0;
}

NoiseMapCache::Handle::Handle()
{
    // Count and pointer change under one lock, so no handle can pick up the cache while another is
    // deleting it.
    const juce::SpinLock::ScopedLockType sl (noiseCacheLock);

    if (noiseCacheUsers++ == 0)
        noiseCacheInstance = new NoiseMapCache();

    cache = noiseCacheInstance;
}

NoiseMapCache::Handle::~Handle()
{
    const juce::SpinLock::ScopedLockType sl (noiseCacheLock);

    if (--noiseCacheUsers == 0)
    {
        delete noiseCacheInstance;
        noiseCacheInstance = nullptr;
    }
}

// A juce::Image is a shared handle to its pixels, so drawing into the returned map would change it
// for later callers too.
juce::Image NoiseMapCache::getNoiseMap (int width, int height, bool monochromatic)
{
    for (const auto& e : maps)
        if (e.width == width && e.height == height && e.monochromatic == monochromatic)
            return e.image;

    // The entry is filed under the requested size, so a request for 0 x 0 is found again although
    // its image is 1 x 1.
    Entry e;
    e.width = width;
    e.height = height;
    e.monochromatic = monochromatic;
    e.image = createNoiseMap (width, height, monochromatic);
    maps.add (e);
    return e.image;
}

juce::Image NoiseMapCache::createNoiseMap (int width, int height, bool monochromatic)
{
    // At least one pixel each way, as an image can't be empty. It isn't cleared because the loops
    // below write each pixel.
    juce::Image image (juce::Image::ARGB, juce::jmax (1, width), juce::jmax (1, height), false);
    juce::Random r;
    r.setSeedRandomly();

    const juce::Image::BitmapData data (image, juce::Image::BitmapData::writeOnly);

    for (int y = 0; y < data.height; ++y)
    {
        for (int x = 0; x < data.width; ++x)
        {
            if (monochromatic)
            {
                // White has no saturation, so a random brightness gives an opaque grey.
                data.setPixelColour (x, y, juce::Colours::white.withBrightness (r.nextFloat()));
                continue;
            }

            // One random number supplies all four channels: the top byte is alpha, then red, green
            // and blue.
            const auto v = (juce::uint32) r.nextInt();
            const auto a = (juce::uint8) (v >> 24);

            // PixelARGB holds colours already multiplied by alpha. With c = 200 and a = 128 this
            // gives (25600 + 127) >> 8 = 100. Full alpha is handled apart because the shift would
            // turn 255 into 254. The result never exceeds a.
            auto premultiply = [a] (juce::uint32 c) -> juce::uint8
            {
                if (a == 0)
                    return 0;

                if (a == 255)
                    return (juce::uint8) c;

                return (juce::uint8) ((c * a + 127) >> 8);
            };

            auto* p = reinterpret_cast<juce::PixelARGB*> (data.getPixelPointer (x, y));
            p->setARGB (a, premultiply ((v >> 16) & 0xff), premultiply ((v >> 8) & 0xff), premultiply (v & 0xff));
        }
    }

    return image;
}

//==============================================================================
Handler::Iterator::Iterator (Handler* handler)
    : owner (handler)
{
    if (handler == nullptr)
        return;

    // The copy takes a reference to each step, so the steps outlive a flush that releases the list
    // during painting.
    const juce::SpinLock::ScopedLockType sl (handler->lock);
    actions.addArray (handler->currentActions);
}

// Goes through the snapshot once and then keeps returning null; render() has its own loops and
// leaves this index alone.
ActionBase* Handler::Iterator::getNextAction() noexcept
{
    return index < actions.size() ? actions.getObjectPointerUnchecked (index++) : nullptr;
}

namespace
{
    /** The pixels that a fill of the area covers wholly, within the bounds. The column at its
        right edge is left out even when the edge falls on a pixel boundary: JUCE's edge tables
        end a shape one step (1/256 pixel) short of its last pixel's right side, so that pixel
        is blended with what lies below.
    */
    juce::Rectangle<int> wholePixelsInside (juce::Rectangle<float> area, juce::Rectangle<int> bounds)
    {
        if (! (std::isfinite (area.getX()) && std::isfinite (area.getY()) && std::isfinite (area.getRight()) && std::isfinite (area.getBottom())))
            return {};

        const auto left = std::ceil (area.getX()), top = std::ceil (area.getY());
        // An area from x = 10 to 20 gives right = 19, so columns 10 to 18 count; with a right edge
        // of 20.5 column 19 counts too. Vertically, 2.3 to 8.7 gives rows 3 to 7.
        const auto right = std::ceil (area.getRight()) - 1.0f, bottom = std::floor (area.getBottom());

        // A narrow area may hold no whole pixel: from 10.2 to 11.9 both left and right become 11.
        if (! (right > left && bottom > top))
            return {};

        // Clamped before the conversion: an area far outside the bounds covers none of them.
        const auto clampToBounds = [] (float v, int low, int high) { return (int) juce::jlimit ((float) low, (float) high, v); };
        const auto x1 = clampToBounds (left, bounds.getX(), bounds.getRight());
        const auto y1 = clampToBounds (top, bounds.getY(), bounds.getBottom());
        const auto x2 = clampToBounds (right, bounds.getX(), bounds.getRight());
        const auto y2 = clampToBounds (bottom, bounds.getY(), bounds.getBottom());

        // For an area beyond one side of the bounds, both of its edges are clamped to that side,
        // which leaves an empty rectangle.
        return juce::Rectangle<int>::leftTopRightBottom (x1, y1, x2, y2);
    }

    /** The whole pixels that JUCE's fill of the rounded rectangle covers: its corners are
        curves inside squares of the (limited) corner size, so the rest is the cross between them.
    */
    juce::RectangleList<int> wholePixelsInside (const ScriptedDrawActions::fillRoundedRect& r, juce::Rectangle<int> bounds)
    {
        juce::RectangleList<int> area;

        if (! r.corners.any())
        {
            area.add (wholePixelsInside (r.area, bounds));
            return area;
        }

        // An unusable corner size gives an empty list, so no pixel is reported as covered.
        if (! (std::isfinite (r.cornerSize) && r.cornerSize >= 0.0f))
            return area;

        // As Path::addRoundedRectangle() limits them.
        const auto cornerX = juce::jlimit (0.0f, r.area.getWidth() * 0.5f, r.cornerSize);
        const auto cornerY = juce::jlimit (0.0f, r.area.getHeight() * 0.5f, r.cornerSize);

        // First the full-width strip between the corner rows, then the full-height strip between
        // the corner columns. A 100 x 40 area at the origin with corner size 30 has cornerY
        // limited to 20, so the first strip is empty and the second spans x = 30 to 70 before the
        // edge rule. One rounded corner is enough to leave out all four squares.
        area.add (wholePixelsInside (r.area.reduced (0.0f, cornerY), bounds));
        area.add (wholePixelsInside (r.area.reduced (cornerX, 0.0f), bounds));
        return area;
    }
} // namespace

juce::RectangleList<int> Handler::Iterator::getOpaquelyFilledArea (int width, int height) const
{
    namespace Steps = ScriptedDrawActions;

    const juce::Rectangle<int> bounds (juce::jmax (0, width), juce::jmax (0, height));

    for (auto* a : actions)
        if (a->wantsCachedImage())
            return {};

    // The colour of the context before the list sets one is not known here.
    std::optional<juce::Colour> colour;

    // Each turn either passes over a colour or font change or returns, so the first step of
    // another kind decides.
    for (auto* a : actions)
    {
        if (auto* c = dynamic_cast<const Steps::setColour*> (a))
        {
            colour = c->colour;
            continue;
        }

        if (dynamic_cast<const Steps::setFont*> (a) != nullptr)
            continue;

        // Tested before the current colour because fillAll brings its own: a list that sets no
        // colour can still qualify.
        if (auto* f = dynamic_cast<const Steps::fillAll*> (a))
            return f->colour.isOpaque() ? juce::RectangleList<int> (bounds) : juce::RectangleList<int>();

        if (! (colour.has_value() && colour->isOpaque()))
            return {};

        if (auto* r = dynamic_cast<const Steps::fillRect*> (a))
            return juce::RectangleList<int> (wholePixelsInside (r->area, bounds));

        if (auto* r = dynamic_cast<const Steps::fillRoundedRect*> (a))
            return wholePixelsInside (*r, bounds);

        // Another kind of step might draw or change the context first, so no area is claimed.
        return {};
    }

    return {};
}

bool Handler::Iterator::wantsToDrawOnParent() const
{
    // Both answers are needed because render() hands the main image only to steps that want a
    // cached image; a drawOnParent layer without such a need is drawn like a plain step.
    for (auto* a : actions)
        if (a->wantsCachedImage() && a->wantsToDrawOnParent())
            return true;

    return false;
}

void Handler::Iterator::render (juce::Graphics& g, int width, int height, float displayScale, juce::Image background)
{
    // The negated comparison catches NaN as well as zero and negative scales; these and infinity
    // are replaced by 1.
    if (! (displayScale > 0.0f) || ! std::isfinite (displayScale))
        displayScale = 1.0f;

    // The handler may have been deleted since the snapshot was taken; the replay goes on without
    // it.
    if (auto* h = owner.get())
        h->lastScaleFactor.store (displayScale);

    const juce::Graphics::ScopedSaveState ss (g);

    bool anyCached = false;

    for (auto* a : actions)
        anyCached = anyCached || a->wantsCachedImage();

    if (! anyCached)
    {
        for (auto* a : actions)
            a->perform (g);

        return;
    }

    const auto w = juce::roundToInt ((float) width * displayScale);
    const auto h = juce::roundToInt ((float) height * displayScale);

    if (w <= 0 || h <= 0)
        return;

    const auto drawingScale = cappedScale (displayScale);

    // Layers that draw on the parent work on the picture of what lies below the component.
    juce::Image mainImage (juce::Image::ARGB, w, h, true);

    // The picture is stretched to the main image, so it may come at another pixel size.
    if (background.isValid())
    {
        juce::Graphics bg (mainImage);
        bg.drawImage (background, mainImage.getBounds().toFloat(), juce::RectanglePlacement::stretchToFit);
    }

    {
        // This block closes the context before the finished main image is drawn onto g.
        juce::Graphics mg (mainImage);
        mg.addTransform (juce::AffineTransform::scale (drawingScale));

        for (auto* a : actions)
        {
            // Plain steps draw into the main image in list order, so a later step that works on it
            // finds them there.
            if (! a->wantsCachedImage())
            {
                a->perform (mg);
                continue;
            }

            const bool onParent = a->wantsToDrawOnParent();
            // On the parent, actionImage is a second handle to the main image's pixels, so the
            // step changes them directly and nothing is drawn back below.
            auto actionImage = onParent ? mainImage : juce::Image (juce::Image::ARGB, w, h, true);

            // Scale and images must be set before perform(). The scale is passed uncapped;
            // BlendingLayer caps it itself for its own context.
            a->setScaleFactor (displayScale);
            a->setCachedImage (actionImage, mainImage);

            {
                // This context starts with default state, so a colour or font that earlier steps
                // set on mg doesn't carry over.
                juce::Graphics ag (actionImage);
                ag.addTransform (juce::AffineTransform::scale (drawingScale));
                a->perform (ag);
            }

            if (! onParent && ! mg.isClipEmpty())
            {
                const juce::Graphics::ScopedSaveState inner (mg);
                // The image is already in pixels, so the scale of mg is undone to draw it one to
                // one.
                mg.addTransform (juce::AffineTransform::scale (1.0f / drawingScale));
                // JUCE draws images with the current opacity, so a translucent colour left by an
                // earlier step would fade this one. The saved state brings that colour back
                // afterwards.
                mg.setOpacity (1.0f);
                mg.drawImageAt (actionImage, 0, 0);
            }
        }
    }

    // Undoes the drawing scale, not the display scale. At a display scale of 5, a panel 100 wide
    // has an image of 500 pixels but draws into the first 400; a factor of 1/4 brings these back
    // to 100.
    g.drawImageTransformed (mainImage, juce::AffineTransform::scale (1.0f / drawingScale));
}

//==============================================================================
Handler::~Handler()
{
    // A pending update must not reach a handler that is being destroyed. Clearing the weak
    // references next makes surviving iterators see a null owner.
    cancelPendingUpdate();
    masterReference.clear();

    const juce::SpinLock::ScopedLockType sl (lock);
    layerStack.clear();
    nextActions.clear();
    currentActions.clear();
}

void Handler::addDrawAction (ActionBase* newAction)
{
    if (newAction == nullptr)
        return;

    if (auto* layer = getCurrentLayer())
        layer->addDrawAction (newAction);
    else
        nextActions.add (newAction);
}

ActionLayer* Handler::getCurrentLayer() const noexcept
{
    const auto n = layerStack.size();
    return n > 0 ? layerStack.getObjectPointerUnchecked (n - 1) : nullptr;
}

void Handler::beginLayer (ActionLayer* layer)
{
    // The layer is recorded before it is pushed; in the other order it would be added to itself.
    addDrawAction (layer);
    layerStack.add (layer);
}

void Handler::endLayer()
{
    layerStack.removeLast();
}

void Handler::flush()
{
    {
        const juce::SpinLock::ScopedLockType sl (lock);
        currentActions.swapWith (nextActions);
        // Left on the stack, an open layer would take the next recording's steps although it is
        // already published.
        layerStack.clear();
    }

    // The list painted before is released outside the lock: its actions may free images.
    nextActions.clear();
    // Updates still pending are merged, so several quick flushes may lead to a single call of the
    // listeners.
    triggerAsyncUpdate();
}

void Handler::flushNothing()
{
    // Emptied first, so that flush() swaps in an empty list.
    nextActions.clear();
    flush();
}

void Handler::addDrawActionListener (Listener* l)
{
    for (auto& existing : listeners)
        if (existing.get() == l)
            return;

    listeners.add (l);
}

void Handler::removeDrawActionListener (Listener* l)
{
    // Entries of listeners that have gone are dropped on the way.
    for (int i = listeners.size(); --i >= 0;)
        if (auto* existing = listeners.getReference (i).get(); existing == nullptr || existing == l)
            listeners.remove (i);
}

void Handler::handleAsyncUpdate()
{
    // The size is read again on each turn, so the index stays in range if a callback changes the
    // list; listeners that have been deleted read as null and are passed over.
    for (int i = 0; i < listeners.size(); ++i)
        if (auto* l = listeners.getReference (i).get())
            l->newPaintActionsAvailable();
}

} // namespace kobu::DrawActions
