#pragma once
// Where the game's files are on the machine it runs on: the folders or package its assets are read
// from, the folder its store lives in, and its font files. Every path the game opens for these comes
// from here.
//
// On a desktop the assets are folders, the store is under the user's data folder and the fonts are
// the system's, found by family name. On a phone the assets are packed in the app's package, the
// store is in the app's private folder, and the fonts come packed with the assets.
//
// A path "ARCHIVE!/MEMBER" names a file packed in a zip archive (an app package is one); with no
// ARCHIVE ("!/MEMBER") it is a file of the running app's own package, which SDL's file functions
// read. Reads of such paths go through DataFile::Read like any other.

#include <cstddef>
#include <string>
#include <vector>

struct PlatformLayout {
    std::vector<std::string> assetRoots;  // searched in order: folders or packed folders ("X.apk!/assets")
    // The preference store's folder; empty: the desktop's data folder, $XDG_DATA_HOME/mushroom-forest
    // or ~/.local/share/mushroom-forest, as the environment says when it is asked for.
    std::string storeFolder;
    // The main and fallback font files; empty: the system's fonts, found by family name.
    std::vector<std::string> fontFiles;
};

class PlatformFiles {
public:
    static constexpr const char* kMainFont = "fonts/DejaVuSans.ttf";  // under the assets, when packed
    static constexpr const char* kFallbackFont = "fonts/wqy-microhei.ttc";

    // The desktop's: the folders given, the store in the user's data folder.
    static PlatformLayout Desktop(std::vector<std::string> assetFolders);
    // A phone's: the assets under FOLDER in the package ARCHIVE ("" for the running app's own), the
    // store in the private folder given, the fonts from the assets.
    static PlatformLayout Packed(const std::string& archive, const std::string& folder,
                                 const std::string& privateFolder);
    // This build's own: on Android the app's package and internal storage, elsewhere the desktop's.
    static PlatformLayout ForThisDevice(std::vector<std::string> assetFolders);

    static void Use(PlatformLayout layout);  // what StoreFolder and Fonts answer from now on
    static const PlatformLayout& Current();
    static std::string StoreFolder();  // created when missing; a failure is logged

    static std::string Join(const std::string& root, const std::string& relative);
    static bool IsPacked(const std::string& path);
    static bool IsFile(const std::string& path);  // a regular file, or a member of its archive
    // The names (without the extension) of the files in a folder that end with it; a folder in the
    // running app's own package cannot be listed and gives none.
    static std::vector<std::string> List(const std::string& folder, const std::string& extension);
    // A packed file's bytes; false with "path: reason". DataFile::Read comes here for packed paths.
    static bool ReadPacked(const std::string& path, std::string& out, std::string& error, size_t maxBytes);
    static void CloseArchives();  // archives are kept open after their first read until this
};
