#include "multipage/ui/Factory.h"

#include "identifiers/SharedIdentifiers.h"
#include "multipage/factory/ui/AppDataFileWriter.h"
#include "multipage/factory/ui/Branch.h"
#include "multipage/factory/ui/Button.h"
#include "multipage/factory/ui/Choice.h"
#include "multipage/factory/ui/ClipboardLoader.h"
#include "multipage/factory/ui/CodeEditor.h"
#include "multipage/factory/ui/CoallascatedTask.h"
#include "multipage/factory/ui/ColourChooser.h"
#include "multipage/factory/ui/Column.h"
#include "multipage/factory/ui/CopyAsset.h"
#include "multipage/factory/ui/CopySiblingFile.h"
#include "multipage/factory/ui/DummyContent.h"
#include "multipage/factory/ui/DummyWait.h"
#include "multipage/factory/ui/DirectoryScanner.h"
#include "multipage/factory/ui/DownloadTask.h"
#include "multipage/factory/ui/EventLogger.h"
#include "multipage/factory/ui/FileAction.h"
#include "multipage/factory/ui/FileLogger.h"
#include "multipage/factory/ui/HtmlElement.h"
#include "multipage/factory/ui/HttpRequest.h"
#include "multipage/factory/ui/CommandLineTask.h"
#include "multipage/factory/ui/FileSelector.h"
#include "multipage/factory/ui/UnzipTask.h"
#include "multipage/factory/ui/Image.h"
#include "multipage/factory/ui/JavascriptFunction.h"
#include "multipage/factory/ui/LambdaTask.h"
#include "multipage/factory/ui/Launch.h"
#include "multipage/factory/ui/List.h"
#include "multipage/factory/ui/MavoDecoder.h"
#include "multipage/factory/ui/MarkdownText.h"
#include "multipage/factory/ui/OperatingSystem.h"
#include "multipage/factory/ui/PersistentSettings.h"
#include "multipage/factory/ui/PluginDirectories.h"
#include "multipage/factory/ui/RelativeFileLoader.h"
#include "multipage/factory/ui/ProjectInfo.h"
#include "multipage/factory/ui/Placeholder.h"
#include "multipage/factory/ui/SimpleText.h"
#include "multipage/factory/ui/Skip.h"
#include "multipage/factory/ui/Spacer.h"
#include "multipage/factory/ui/Table.h"
#include "multipage/factory/ui/TagList.h"
#include "multipage/factory/ui/TextInput.h"

namespace kobu::multipage
{

Factory::Factory()
{
    using namespace factory;

    registerPage<Branch> ("Layout", true);
    registerPage<FileSelector> ("UI Elements");
    registerPage<Choice> ("UI Elements");
    registerPage<ColourChooser> ("UI Elements");
    registerPage<Column> ("Layout", true);
    registerPage<Spacer> ("Layout");
    registerPage<Image> ("Layout");
    registerPage<HtmlElement> ("Layout");
    registerPage<List> ("Layout", true);
    registerPage<SimpleText> ("Layout");
    registerPage<MarkdownText> ("Layout");
    registerPage<Placeholder<DummyContent>> ("Layout");
    registerPage<Button> ("UI Elements");
    registerPage<TextInput> ("UI Elements");
    registerPage<Skip> ("Actions");
    registerPage<Launch> ("Actions");
    registerPage<DummyWait> ("Actions");
    registerPage<LambdaTask> ("Actions");
    registerPage<DownloadTask> ("Actions");
    registerPage<UnzipTask> ("Actions");
    registerPage<CommandLineTask> ("Actions");
    registerPage<MavoDecoder> ("Actions");
    registerPage<AppDataFileWriter> ("Actions");
    // Reads a file into the state like an action, but is listed with the constants.
    registerPage<RelativeFileLoader> ("Constants");
    registerPage<HttpRequest> ("Actions");
    registerPage<CodeEditor> ("UI Elements");
    registerPage<FileAction> ("Actions");
    registerPage<ProjectInfo> ("Constants");
    registerPage<PluginDirectories> ("Constants");
    registerPage<PersistentSettings> ("Constants");
    registerPage<CopyAsset> ("Actions");
    registerPage<CopySiblingFile> ("Actions");
    registerPage<OperatingSystem> ("Constants");
    registerPage<EventLogger> ("Layout");
    registerPage<FileLogger> ("Constants");
    registerPage<JavascriptFunction> ("Actions");
    registerPage<Table> ("UI Elements");
    registerPage<TagList> ("UI Elements");
    registerPage<DirectoryScanner> ("Constants");
    registerPage<ClipboardLoader> ("Actions");
    registerPage<CoallascatedTask> ("Actions");
}

Dialog::PageInfo::Ptr Factory::create (const juce::var& infoObject) const
{
    Dialog::PageInfo::Ptr info (new Dialog::PageInfo (infoObject));

    const auto type = infoObject["Type"].toString();

    if (type.isEmpty())
        return nullptr;

    const juce::Identifier typeId (type);

    for (const auto& item : items)
    {
        if (item.id == typeId)
        {
            info->pageCreator = item.creator;
            break;
        }
    }

    return info;
}

} // namespace kobu::multipage
