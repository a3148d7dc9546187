/*
 * Creates a uniquely named folder with scenes and templates inside and makes it the root that
 * Resources searches. Tests then add files with Write before loading them.
 */
#pragma once
// A throwaway asset folder for tests, removed when it goes out of scope.

#include "engine/data/Resources.h"

#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

class AssetDir {
public:
    AssetDir()
    {
        static int n = 0;
        root = std::filesystem::temp_directory_path() /
               ("mf-assets-" + std::to_string(::getpid()) + "-" + std::to_string(++n));
        std::filesystem::create_directories(root / "scenes");
        std::filesystem::create_directories(root / "templates");
        Resources::SetRoots({root.string()});
    }
    ~AssetDir()
    {
        std::error_code ec;
        // The error_code form reports failure without throwing; an exception leaving a destructor
        // would end the test program.
        std::filesystem::remove_all(root, ec);
    }
    void Write(const std::string& relative, const std::string& text)
    {
        std::filesystem::create_directories((root / relative).parent_path());
        std::ofstream(root / relative) << text;
    }
    std::filesystem::path root;
};
