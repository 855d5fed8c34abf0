/*
 * Fills a popup with the current expansion's properties as editable rows and, below them, a
 * Markdown table of its content. initialise() has to run before the popup is shown: it builds the
 * rows, records their total height in topHeight and passes the table to the base class. paint()
 * and resized() both take the upper area from topHeight, so rows, icon and type name share the
 * same space.
 */
#include "ui/panels/ExpansionEditPopup.h"

#include "frontend/controller/MainController.h"
#include "identifiers/StaticTypefaces.h"
#include "resources/expansions/Expansion.h"
#include "resources/pools/PoolCollection.h"

namespace kobu
{

namespace expansionEditPopupDetail
{
    struct Content
    {
        int count = 0;
        juce::int64 bytes = 0;
    };

    // Searches subfolders too. A missing folder gives zero items and zero bytes, so its table row
    // still appears.
    Content countFiles (const juce::File& folder, const juce::String& pattern)
    {
        Content c;

        if (! folder.isDirectory())
            return c;

        for (const auto& f : folder.findChildFiles (juce::File::findFiles, true, pattern))
        {
            ++c.count;
            c.bytes += juce::jmax ((juce::int64) 0, f.getSize());
        }

        return c;
    }

    // A null pool gives an empty result. The byte total covers only the embedded stream; files
    // that are merely loaded raise the count but not the size.
    Content countPool (PoolBase* pool)
    {
        Content c;

        if (pool == nullptr)
            return c;

        int embedded = 0;

        if (auto* provider = pool->getDataProvider())
        {
            embedded = provider->getListOfEmbeddedReferences().size();

            // The resource stream: its index, then the items' bytes up to the last chunk's end.
            if (provider->getDataOffset() >= 0)
            {
                juce::int64 end = 0;

                // ChunkEnd counts from the start of the data, so the largest one marks its end
                // whatever the order of the items. With a data offset of 2048 and chunks ending at
                // 1000 and 5000 the total is 7048 bytes.
                for (const auto& item : provider->getIndexTree())
                    end = juce::jmax (end, (juce::int64) item.getProperty ("ChunkEnd", 0));

                c.bytes = provider->getDataOffset() + end;
            }
        }

        // An item can be both embedded and loaded, so adding the numbers would count it twice: 3
        // loaded and 10 embedded give 10.
        c.count = juce::jmax (pool->getNumLoadedFiles(), embedded);
        return c;
    }

    // Builds one table line with the same three cells as the header in createContentTable().
    // 1572864 bytes are shown as "1.5 MB".
    juce::String contentRow (FileHandlerBase::DirectoryType type, Content c)
    {
        const auto name = FileHandlerBase::getSubDirectoryName (type).removeCharacters ("/");
        const auto mb = (double) c.bytes / 1024.0 / 1024.0;
        return "| **" + name + "** | " + juce::String (c.count) + " | `" + juce::String (mb, 1) + " MB` |\n";
    }
} // namespace expansionEditPopupDetail

ExpansionEditPopup::ExpansionEditPopup (MainController* mc)
    : ExpansionPopupBase (mc)
{
}

// Deletes the property components while propertyLaf, which they use as their look and feel, still
// exists.
ExpansionEditPopup::~ExpansionEditPopup()
{
    properties.clear();
}

juce::String ExpansionEditPopup::createContentTable (Expansion& e)
{
    using namespace expansionEditPopupDetail;

    juce::String s;
    s << "### Expansion Content\n";
    s << "| Type | Items | Size |\n";
    s << "| ===== | == | == |\n";

    s << contentRow (FileHandlerBase::AdditionalSourceCode, countFiles (e.getSubDirectory (FileHandlerBase::AdditionalSourceCode), "*.*"));
    // Where file names are case-sensitive, the upper-case patterns are needed to find a file such
    // as "LOOP.WAV".
    s << contentRow (FileHandlerBase::AudioFiles, countFiles (e.getSubDirectory (FileHandlerBase::AudioFiles),
                                                              "*.wav;*.aif;*.aiff;*.mavo;*.flac;*.WAV;*.AIF;*.AIFF;*.MAVO;*.FLAC"));

    auto* pools = e.getPoolCollection();
    s << contentRow (FileHandlerBase::SampleMaps, countPool (pools != nullptr ? pools->getPoolBase (FileHandlerBase::SampleMaps) : nullptr));
    s << contentRow (FileHandlerBase::Images, countFiles (e.getSubDirectory (FileHandlerBase::Images), "*.jpg;*.png;*.PNG;*.JPG"));
    s << contentRow (FileHandlerBase::MidiFiles, countPool (pools != nullptr ? pools->getPoolBase (FileHandlerBase::MidiFiles) : nullptr));
    return s;
}

void ExpansionEditPopup::initialise()
{
    auto* h = getHandler();
    auto* e = h != nullptr ? h->getCurrentExpansion() : nullptr;

    // Without a current expansion or its data the popup stays without a name, rows and table.
    if (e == nullptr || e->getData() == nullptr)
        return;

    setName ("Edit " + e->getProperty ("Name").toString());
    expansionType = e->getExpansionType();

    auto tree = e->getData()->v;
    auto* undo = getMainController()->getControlUndoManager();
    juce::Array<juce::PropertyComponent*> components;
    int sum = 0;

    for (int i = 0; i < tree.getNumProperties(); ++i)
    {
        const auto id = tree.getPropertyName (i);
        // The Value is bound to the tree's property, so an edit goes straight into the expansion's
        // data and through the controller's undo manager. The text is a single line of at most 100
        // characters.
        auto* c = new juce::TextPropertyComponent (tree.getPropertyAsValue (id, undo), id.toString(), 100, false);
        c->setLookAndFeel (&propertyLaf);
        sum += c->getPreferredHeight();
        components.add (c);
    }

    // The panel takes ownership of the components; the array of raw pointers is only a carrier.
    properties.addProperties (components);
    addAndMakeVisible (properties);
    // Four rows with a preferred height of 25 give 100. It is set before setContent() so that a
    // layout from then on finds the right height.
    topHeight = sum;

    setContent (createContentTable (*e), 350, sum);
}

void ExpansionEditPopup::paint (juce::Graphics& g)
{
    ExpansionPopupBase::paint (g);

    // The area is limited to the popup's height. JUCE paints children after their parent, so the
    // property rows are drawn over the icon and the type name.
    const juce::Rectangle<int> top (0, 0, getWidth(), juce::jmin (getHeight(), topHeight));
    const auto typeName = expansionType == Expansion::FileBased ? juce::String ("File based") : ExpansionHandler::getExpansionTypeName (expansionType);

    auto icon = factory.createPath (typeName);

    if (! icon.isEmpty())
    {
        PathFactory::scalePath (icon, top.toFloat().withSizeKeepingCentre (30.0f, 30.0f));
        g.setColour (juce::Colours::white.withAlpha ((juce::uint8) 0x33));
        g.fillPath (icon);
    }

    g.setColour (juce::Colours::white.withAlpha ((juce::uint8) 0xcc));
    g.setFont (StaticTypefaces::getDefaultFont (14.0f));
    g.drawText (typeName, top, juce::Justification::centredBottom, true);
}

void ExpansionEditPopup::resized()
{
    ExpansionPopupBase::resized();
    properties.setBounds (0, 0, getWidth(), juce::jmin (getHeight(), topHeight));
}

} // namespace kobu
