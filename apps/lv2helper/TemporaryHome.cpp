// Gives the LV2 manifest helper a temporary home folder for its whole run, and removes it when
// the helper exits. Runs before main(), so the plug-in the helper loads sees only the
// temporary folder.

#include <cstdlib>
#include <filesystem>
#include <string>

namespace
{

class TemporaryHome
{
public:
    TemporaryHome()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "quillmere-lv2-home-XXXXXX").string();

        if (mkdtemp (pattern.data()) == nullptr)
            return;

        folder = pattern;
        setenv ("HOME", folder.c_str(), 1);
        setenv ("XDG_CONFIG_HOME", (folder / ".config").c_str(), 1);
        setenv ("XDG_DATA_HOME", (folder / ".local" / "share").c_str(), 1);
    }

    ~TemporaryHome()
    {
        if (! folder.empty())
        {
            std::error_code ignored;
            std::filesystem::remove_all (folder, ignored);
        }
    }

private:
    std::filesystem::path folder;
};

const TemporaryHome temporaryHome;

} // namespace
