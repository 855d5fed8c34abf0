/*
 * Turns stored text into a drawing in two steps: the constructor decodes it to SVG text at once,
 * and parseIfNeeded() hands that text to the graphics backend later, from a posted message or from
 * draw(), whichever first finds a backend installed. The parsed flag makes this happen once.
 * draw() then keeps the last area and its transform, so repeated paints into one area skip the
 * fitting.
 */
#include "scripting/graphics/SVGObject.h"

#include "complexdata/ComplexDataBase64.h"
#include "resources/zstd/ZCompressor.h"

#include <juce_events/juce_events.h>

namespace kobu::ScriptingObjects
{

SVGObject::SVGObject (ProcessorWithScriptingContent* processor, const juce::String& encodedData)
    : ConstScriptingObject (processor, 0),
      svgText (decodeSVGText (encodedData))
{
    if (svgText.isEmpty())
    {
        // With no text there is nothing to parse, and the flag stops draw() from asking for the
        // backend each time.
        parsed = true;
        return;
    }

    juce::WeakReference<ConstScriptingObject> weakThis (this);

    juce::MessageManager::callAsync ([weakThis]
    {
        if (auto* o = dynamic_cast<SVGObject*> (weakThis.get()))
            o->parseIfNeeded();
    });
}

SVGObject::~SVGObject() = default;

juce::Identifier SVGObject::getObjectName() const
{
    static const juce::Identifier id ("SVG");
    return id;
}

juce::String SVGObject::decodeSVGText (const juce::String& encodedData)
{
    juce::MemoryBlock frame;

    if (! ComplexDataBase64::decode (encodedData, frame) || frame.isEmpty())
        return {};

    // The frame's own size claim decides the allocation of the expansion: check it first.
    constexpr unsigned long long maxDocumentSize = 16 * 1024 * 1024;
    const auto size = ZSTD_getFrameContentSize (frame.getData(), frame.getSize());

    // A frame that does not state its size is refused too, as its expansion could not be bounded
    // beforehand. A size of exactly 16 * 1024 * 1024 bytes still passes.
    if (size == ZSTD_CONTENTSIZE_ERROR || size == ZSTD_CONTENTSIZE_UNKNOWN || size > maxDocumentSize)
        return {};

    zstd::ZCompressor<zstd::NoDictionaryProvider<void>> compressor;
    juce::String text;

    if (compressor.expand (frame, text).failed())
        return {};

    return text;
}

juce::String SVGObject::encodeSVGText (const juce::String& text)
{
    zstd::ZCompressor<zstd::NoDictionaryProvider<void>> compressor;
    juce::MemoryBlock frame;

    if (compressor.compress (text, frame).failed())
        return {};

    return ComplexDataBase64::encode (frame);
}

void SVGObject::parseIfNeeded()
{
    if (parsed)
        return;

    auto backend = ScriptGraphicsBackend::get();

    if (backend == nullptr)
        return;

    // Set whatever the backend answers: a text that gives no drawing is not tried again, and
    // svgText is cleared below.
    parsed = true;
    drawing = backend->createDrawingFromSVG (svgText);
    fittedArea = {};
    svgText = {};
}

void SVGObject::draw (juce::Graphics& g, juce::Rectangle<float> area, float opacity)
{
    parseIfNeeded();

    if (drawing == nullptr)
        return;

    if (area != fittedArea)
    {
        fittedArea = area;

        if (area.getWidth() <= 0.0f || area.getHeight() <= 0.0f)
            return;

        const auto bounds = drawing->getDrawingBounds();
        ++numFits;

        if (bounds.getWidth() > 0.0f && bounds.getHeight() > 0.0f)
        {
            // The smaller ratio fits both sides and the offsets centre the rest. Bounds of 100 x
            // 50 at the origin in an area of 200 x 200 at (10, 20) give s = 2, tx = 10 and ty = 50
            // + 20 = 70.
            const auto s = juce::jmin (area.getWidth() / bounds.getWidth(), area.getHeight() / bounds.getHeight());
            const auto tx = (area.getWidth() - bounds.getWidth() * s) * 0.5f + area.getX() - s * bounds.getX();
            const auto ty = (area.getHeight() - bounds.getHeight() * s) * 0.5f + area.getY() - s * bounds.getY();
            fitTransform = juce::AffineTransform::scale (s).translated (tx, ty);
        }
        else
        {
            fitTransform = {};
        }
    }

    // Needed besides the check above, which is skipped when the same empty area comes again.
    if (area.getWidth() <= 0.0f || area.getHeight() <= 0.0f)
        return;

    drawing->draw (g, opacity, fitTransform);
}

} // namespace kobu::ScriptingObjects
