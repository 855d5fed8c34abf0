/*
 * Exposes markdown rendering to scripts: the constructor creates one draw action and registers
 * script methods that forward to it. A call arrives with a plain ApiClass pointer, is cast back to
 * this type and ends in the action, so text, style, layout and images are kept there and this
 * object holds just the pointer. The main controller supplies fonts along two paths, one measuring
 * strings and one resolving the font names in style data. Image data is first turned into finished
 * entries by readImageEntries().
 */
#include "scripting/graphics/MarkdownObject.h"

#include "frontend/controller/MainController.h"
#include "resources/expansions/ExpansionHandler.h"
#include "resources/pools/PoolReference.h"
#include "scripting/engine/ColourValueFromVar.h"
#include "scripting/graphics/PathObject.h"
#include "scripting/graphics/ScriptRectangle.h"
#include "scripting/processors/ProcessorWithScriptingContent.h"

namespace kobu::ScriptingObjects
{

namespace
{
    MarkdownObject& asMarkdownObject (ApiClass* o)
    {
        // Tells the compiler that null cannot occur, so null is undefined behaviour here and not a
        // handled case. The static_cast below does no type check either.
        if (o == nullptr)
            __builtin_unreachable();

        return *static_cast<MarkdownObject*> (o);
    }

    MainController* markdownObjectController (ProcessorWithScriptingContent* p)
    {
        return ProcessorWithScriptingContent::getMainControllerOf (p);
    }

    /** Measures with the controller's width tables when it has the font, else with the font. */
    ScriptGraphicsBackend::StringWidthFunction makeMarkdownStringWidth (MainController* mc)
    {
        // The conversion to the base class keeps null as null, which the lambda tests for. The
        // lambda captures this raw pointer, so the controller must outlive each copy of the
        // returned function.
        const FontRegistry* fonts = mc;

        return [fonts] (const juce::Font& font, const juce::String& text)
        {
            if (fonts != nullptr && fonts->findCustomTypeface (font.getTypefaceName()) != nullptr)
                return fonts->getStringWidth (text, font.getTypefaceName(), font.getHeight(), font.getExtraKerningFactor());

            return font.getStringWidthFloat (text);
        };
    }
} // namespace

MarkdownObject::MarkdownObject (ProcessorWithScriptingContent* processor)
    : ConstScriptingObject (processor, 0),
      action (new DrawActions::MarkdownAction (makeMarkdownStringWidth (markdownObjectController (processor))))
{
    using V = const juce::var&;

    registerMethod1 ("setText", [] (ApiClass* o, V text)
    {
        asMarkdownObject (o).getAction()->setText (text.toString());
        return juce::var();
    });

    registerMethod1 ("setStyleData", [] (ApiClass* o, V style)
    {
        auto& m = asMarkdownObject (o);
        const FontRegistry* fonts = markdownObjectController (m.getScriptProcessor());

        // Without a controller the callback builds a plain JUCE font of that name; both branches
        // pass 14 as the size.
        m.getAction()->setStyleData (style, [fonts] (const juce::String& name)
        {
            return fonts != nullptr ? fonts->getFontFromString (name, 14.0f) : juce::Font (name, 14.0f, juce::Font::plain);
        });

        return juce::var();
    });

    registerMethod1 ("setTextBounds", [] (ApiClass* o, V area)
    {
        return juce::var ((double) asMarkdownObject (o).getAction()->setTextBounds (getRectangleFromVar (area)));
    });

    registerMethod0 ("getStyleData", [] (ApiClass* o)
    {
        return asMarkdownObject (o).getAction()->getStyleData();
    });

    registerMethod1 ("setImageProvider", [] (ApiClass* o, V data)
    {
        auto& m = asMarkdownObject (o);
        // A value that is not an array still reaches the action, as an empty list.
        m.getAction()->setImageEntries (m.readImageEntries (data));
        return juce::var();
    });
}

MarkdownObject::~MarkdownObject() = default;

juce::Identifier MarkdownObject::getObjectName() const
{
    static const juce::Identifier id ("MarkdownRenderer");
    return id;
}

std::vector<ScriptGraphicsBackend::MarkdownImageEntry> MarkdownObject::readImageEntries (const juce::var& data) const
{
    std::vector<ScriptGraphicsBackend::MarkdownImageEntry> entries;

    if (! data.isArray())
        return entries;

    auto* mc = markdownObjectController (getScriptProcessor());

    // Entries keep the order and number of the script's items: one whose picture cannot be loaded
    // is still added, with its URL.
    for (const auto& item : *data.getArray())
    {
        ScriptGraphicsBackend::MarkdownImageEntry e;
        e.url = item.getProperty ("URL", juce::String()).toString();
        e.isPath = item.getProperty ("Type", juce::String()).toString() == "Path";

        if (e.isPath)
        {
            // The stack object serves as a parser, so "Data" takes the same forms as a script's
            // loadFromData(); the path is copied out before the reader is destroyed.
            PathObject reader (nullptr);
            reader.loadFromData (item.getProperty ("Data", juce::var()));
            e.path = reader.getPath();

            // Asked first because a missing colour would otherwise overwrite the entry's default
            // with a converted void value.
            if (item.hasProperty ("Colour"))
                e.colour = juce::Colour (getColourValueFromVar (item.getProperty ("Colour", juce::var())));
        }
        else
        {
            const auto reference = item.getProperty ("Reference", juce::String()).toString();

            if (reference.isNotEmpty() && mc != nullptr && mc->getExpansionHandler() != nullptr)
            {
                const auto pooled = mc->getExpansionHandler()->loadImageReference (PoolHelpers::Reference (mc, reference, FileHandlerBase::Images));

                if (const auto* picture = pooled.getData(); picture != nullptr)
                    e.image = *picture;
            }
        }

        entries.push_back (std::move (e));
    }

    return entries;
}

} // namespace kobu::ScriptingObjects
