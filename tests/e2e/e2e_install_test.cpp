// The installed program as a user gets it: installed with cmake --install into a
// prefix, the tree moved elsewhere, and started by its desktop entry's command from
// a folder without textures; a broken install names what it lacks and still runs.
// The install holds the man pages, the bash completion and valid AppStream metadata.
#include "e2e/modeler_session.h"
#include "e2e/program_process.h"
#include "support/test_files.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace fs = std::filesystem;

namespace {

const char* const kDesktopEntry = "share/applications/vandrel-modeler.desktop";
const char* const kDataFolder = "share/vandrel-modeler";
const char* const kMetainfo = "share/metainfo/org.example.VandrelModeler.metainfo.xml";

// The value of a key in the desktop entry's main group, or nothing.
std::string desktopEntryValue(const fs::path& entry, const std::string& key) {
    std::ifstream in(entry);
    for (std::string line; std::getline(in, line);)
        if (line.compare(0, key.size() + 1, key + "=") == 0)
            return line.substr(key.size() + 1);
    return {};
}

// An install of the build tree into a temporary prefix, then moved to a folder of
// another name and depth, as an unpacked or copied install would be.
class MovedInstall {
public:
    // Installs and moves; on failure, says why.
    std::string make() {
        const char* build = std::getenv("MODELER_BINARY_DIR");
        if (!build)
            return "the test runs from CTest, which names the build directory";
        const fs::path staged = dir.dir() / "staged";
        const std::string log = dir.path("install.log");
        if (runCommand({CMAKE_COMMAND, "--install", build, "--prefix", staged.string()}, log) != 0)
            return "cmake --install failed:\n" + readFile(log);
        fs::create_directories(dir.dir() / "elsewhere");
        fs::rename(staged, dir.dir() / "elsewhere" / "vandrel");
        prefix = fs::canonical(dir.dir() / "elsewhere" / "vandrel");
        return {};
    }

    // The desktop entry's command, found in the install's bin folder as the
    // launcher finds it on PATH.
    std::string desktopCommand() const {
        const std::string exec = desktopEntryValue(prefix / kDesktopEntry, "Exec");
        EXPECT_EQ(exec, "modeler") << "the entry runs the program without arguments";
        const fs::path program = prefix / "bin" / exec;
        return access(program.c_str(), X_OK) == 0 ? program.string() : std::string();
    }

    fs::path data(const std::string& name) const { return prefix / kDataFolder / name; }

    // A new empty folder beside the install, to run in.
    fs::path newFolder(const std::string& name) const {
        const fs::path folder = dir.dir() / name;
        fs::create_directories(folder);
        return folder;
    }

    TempDir dir;
    fs::path prefix;
};

// The installed program started by the desktop entry's command in a folder without textures.
ModelerSession::Options fromTheDesktopEntry(const MovedInstall& install) {
    ModelerSession::Options options;
    options.executable = install.desktopCommand();
    options.missingTextures.assign(std::begin(kTextureNames), std::end(kTextureNames));
    return options;
}

void expectCleanExit(ModelerSession& session) {
    session.pickMenu(Menu::File, Exit);
    EXPECT_EQ(session.waitForExit(5.0), 0);
}

TEST(InstallScenario, PutsProgramTexturesDesktopEntryAndDocumentsInPlace) {
    MovedInstall install;
    ASSERT_EQ(install.make(), "");
    const char* const installed[] = {"bin/modeler",
                                     "bin/modeler-render",
                                     kDesktopEntry,
                                     "share/icons/hicolor/256x256/apps/vandrel-modeler.png",
                                     "share/man/man1/modeler.1.gz",
                                     "share/man/man1/modeler-render.1.gz",
                                     "share/bash-completion/completions/modeler-render",
                                     kMetainfo,
                                     "share/doc/vandrel-modeler/README.md",
                                     "share/doc/vandrel-modeler/LICENSE",
                                     "share/doc/vandrel-modeler/copyright",
                                     "share/doc/vandrel-modeler/changelog.gz",
                                     "share/doc/vandrel-modeler/CHANGELOG.md",
                                     "share/doc/vandrel-modeler/docs/screenshot.png",
                                     "share/doc/vandrel-modeler/docs/moods-actions.png",
                                     "share/doc/vandrel-modeler/docs/hop.gif",
                                     "share/doc/vandrel-modeler/docs/pov-ray.png"};
    for (const char* file : installed)
        EXPECT_TRUE(fs::is_regular_file(install.prefix / file)) << file;
    const char* source = std::getenv("MODELER_SOURCE_DIR");
    ASSERT_NE(source, nullptr);
    for (const char* texture : kTextureNames)
        EXPECT_EQ(readBytes(install.data(texture).string()), readBytes(fs::path(source) / "data" / texture))
            << texture;

    ASSERT_EQ(access(DESKTOP_FILE_VALIDATE, X_OK), 0)
        << "desktop-file-validate (desktop-file-utils) was not found when the build was configured";
    const std::string report = install.dir.path("validate.txt");
    EXPECT_EQ(runCommand({DESKTOP_FILE_VALIDATE, (install.prefix / kDesktopEntry).string()}, report), 0)
        << readFile(report);
}

// Each "## [X.Y.Z] - DATE" heading of the CHANGELOG as AppStream writes the release.
std::vector<std::string> changelogReleases(const fs::path& changelog) {
    std::vector<std::string> releases;
    std::ifstream in(changelog);
    for (std::string line; std::getline(in, line);) {
        const size_t close = line.find("] - ");
        if (line.rfind("## [", 0) == 0 && close != std::string::npos && line.find("Unreleased") == std::string::npos)
            releases.push_back("<release version=\"" + line.substr(4, close - 4) + "\" date=\"" +
                               line.substr(close + 4) + "\"/>");
    }
    return releases;
}

TEST(InstallScenario, TheAppStreamMetadataIsValidAndLaunchesTheDesktopEntry) {
    MovedInstall install;
    ASSERT_EQ(install.make(), "");
    ASSERT_EQ(access(APPSTREAMCLI, X_OK), 0)
        << "appstreamcli (Debian package appstream) was not found when the build was configured";
    // The file alone, then with the install's desktop entry, which its launchable names.
    for (const std::vector<std::string>& check :
         {std::vector<std::string>{APPSTREAMCLI, "validate", "--no-net", (install.prefix / kMetainfo).string()},
          std::vector<std::string>{APPSTREAMCLI, "validate-tree", "--no-net", install.prefix.string()}}) {
        const std::string report = install.dir.path("appstream.txt");
        EXPECT_EQ(runCommand(check, report), 0) << readFile(report);
        std::istringstream lines(readFile(report));
        for (std::string line; std::getline(lines, line);)
            EXPECT_TRUE(line.rfind("E:", 0) != 0 && line.rfind("W:", 0) != 0 && line.rfind("I:", 0) != 0)
                << check[1] << ": " << line;
    }
    const std::string metainfo = readFile((install.prefix / kMetainfo).string());
    EXPECT_NE(metainfo.find("<launchable type=\"desktop-id\">vandrel-modeler.desktop</launchable>"), std::string::npos);
    const char* source = std::getenv("MODELER_SOURCE_DIR");
    ASSERT_NE(source, nullptr);
    const std::vector<std::string> releases = changelogReleases(fs::path(source) / "CHANGELOG.md");
    ASSERT_FALSE(releases.empty());
    size_t previous = 0;
    for (const std::string& release : releases) {
        const size_t at = metainfo.find(release);
        EXPECT_NE(at, std::string::npos) << release;
        EXPECT_GE(at, previous) << release << " is out of the CHANGELOG's order";
        previous = at == std::string::npos ? previous : at;
    }
}

TEST(InstallScenario, StartedByTheDesktopEntryFromAFolderWithoutTexturesItDrawsTheTexturedRoom) {
    // The picture of the program just built, started among copies of the textures.
    ScreenImage textured;
    {
        ModelerSession reference;
        ASSERT_TRUE(reference.start()) << reference.failure();
        textured = reference.settledModelPicture();
        ASSERT_EQ(reference.errorOutput(), "");
        expectCleanExit(reference);
    }

    MovedInstall install;
    ASSERT_EQ(install.make(), "");
    ModelerSession session(fromTheDesktopEntry(install));
    ASSERT_TRUE(session.start()) << session.failure();
    EXPECT_EQ(session.errorOutput(), "") << "all six textures come from the installed data folder";
    EXPECT_EQ(session.settledModelPicture().differingPixels(textured), 0u)
        << "the room and lamp are drawn as with the textures at hand";
    expectCleanExit(session);
}

// Runs the installed modeler-render in folder with no X display; its exit status
// and what it wrote on standard error.
std::pair<int, std::string> runInstalledRenderer(const MovedInstall& install, const fs::path& folder,
                                                 const std::vector<std::string>& args) {
    std::vector<std::string> argv = {(install.prefix / "bin" / "modeler-render").string()};
    argv.insert(argv.end(), args.begin(), args.end());
    ProgramProcess process;
    const std::string errors = (folder / "stderr.txt").string();
    if (!process.start(argv, folder.string(), {"DISPLAY", "WAYLAND_DISPLAY"},
                       (folder / "stdout.txt").string(), errors))
        return {-1, "could not start " + argv[0]};
    const int status = process.waitForExit(60).value_or(-1);
    return {status, readFile(errors)};
}

TEST(InstallScenario, TheInstalledRendererFindsTheTexturesFromAnyFolder) {
    MovedInstall install;
    ASSERT_EQ(install.make(), "");
    // Among copies of the textures, then in a folder without them.
    const fs::path among = install.newFolder("among"), empty = install.newFolder("empty");
    for (const char* texture : kTextureNames)
        fs::copy_file(install.data(texture), among / texture);
    const std::vector<std::string> args = {"--size", "160x120", "--bmp", "view.bmp"};
    EXPECT_EQ(runInstalledRenderer(install, among, args), std::make_pair(0, std::string()));
    EXPECT_EQ(runInstalledRenderer(install, empty, args), std::make_pair(0, std::string()));
    EXPECT_EQ(readBytes((empty / "view.bmp").string()), readBytes((among / "view.bmp").string()));
}

// No output may replace a texture the run reads, the working folder's or the
// install's own; one of the same name where the run reads none is written, and
// a POV-Ray scene beside the textures it reads leaves them as they are.
TEST(InstallScenario, NoOutputOfTheRendererReplacesATextureItReads) {
    MovedInstall install;
    ASSERT_EQ(install.make(), "");
    const fs::path among = install.newFolder("among"), empty = install.newFolder("empty");
    fs::copy_file(install.data("wood.bmp"), among / "wood.bmp");
    const std::string installedSteel = install.data("steel.bmp").string();
    const struct {
        const char* name;
        fs::path folder;
        std::vector<std::string> args;
        std::string refusal;  // empty: the run writes its file
    } cases[] = {
        {"the working folder's texture", among, {"--bmp", "wood.bmp"},
         "--bmp wood.bmp and the texture wood.bmp name the same file"},
        {"the install's texture", empty, {"--png", installedSteel},
         "--png " + installedSteel + " and the texture " + installedSteel + " name the same file"},
        {"a sequence's values on the install's texture", among,
         {"--frames", "2", "--values", installedSteel},
         "and the texture " + installedSteel},
        {"a texture's name where the run reads none", empty, {"--bmp", "wood.bmp"}, ""},
        {"a POV-Ray scene beside the install's textures", empty,
         {"--pov", install.data("scene.pov").string()}, ""},
    };
    const Bytes steelBefore = readBytes(installedSteel);
    const Bytes woodBefore = readBytes((among / "wood.bmp").string());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto [status, errors] = runInstalledRenderer(install, c.folder, c.args);
        if (c.refusal.empty()) {
            EXPECT_EQ(status, 0) << errors;
        } else {
            EXPECT_EQ(status, 2);
            EXPECT_NE(errors.find(c.refusal), std::string::npos) << errors;
        }
        EXPECT_EQ(readBytes(installedSteel), steelBefore);
        EXPECT_EQ(readBytes((among / "wood.bmp").string()), woodBefore);
    }
    EXPECT_EQ(readFile((empty / "wood.bmp").string()).substr(0, 2), "BM");
    EXPECT_TRUE(fs::exists(install.data("scene.pov")));
}

TEST(InstallScenario, ABrokenInstallNamesWhatItLacksAndStillRuns) {
    MovedInstall install;
    ASSERT_EQ(install.make(), "");
    fs::remove(install.data("nemo.bmp"));
    fs::resize_file(install.data("steel.bmp"), 100);
    ModelerSession session(fromTheDesktopEntry(install));
    ASSERT_TRUE(session.start()) << session.failure();
    EXPECT_TRUE(session.bothWindowsOpen());
    EXPECT_GT(session.settledModelPicture().distinctColours(), 100u);
    const std::string folder = (install.prefix / kDataFolder).string();
    EXPECT_EQ(session.errorOutput(),
              "Texture \"nemo.bmp\" not used: the file is missing from the working directory and from " + folder +
                  "; its surfaces are drawn untextured.\n"
                  "Texture \"steel.bmp\" not used: " +
                  folder +
                  "/steel.bmp: its pixel data is truncated (512 x 512 pixels need 786432 bytes from byte 54 "
                  "on, the file holds 46); its surfaces are drawn untextured.\n");
    expectCleanExit(session);
}

} // namespace
