#pragma once
// Resources by name: scenes, templates and data files under the asset folders.
//
// Layout of an asset folder: scenes/NAME.json, templates/NAME.json, data/NAME.* . Several folders
// can be searched (the committed assets and the ones the build generates); the first that has a
// file wins.

#include <string>
#include <vector>

class DocumentBuilder;
class GameObject;
struct Document;

class Resources {
public:
    static void SetRoots(std::vector<std::string> roots);  // asset folders, searched in order
    static const std::vector<std::string>& Roots();
    // A relative path that stays inside the folders: not absolute, no "..". Every name data gives
    // for a file goes through this, so that no data file can make the game read outside its assets.
    static bool IsAssetPath(const std::string& relative);
    static std::string
    Find(const std::string& relative);  // full path, or "" when no folder has it (or not IsAssetPath)

    static bool HasScene(const std::string& name);
    static bool HasTemplate(const std::string& name);
    static std::vector<std::string> SceneNames();
    static std::string ScenePath(const std::string& name);

    // A template's root object, loaded on first use and kept; nullptr (with the error logged)
    // when it is missing or malformed. Reads and builds it now when no scene load brought it.
    static GameObject* LoadTemplate(const std::string& name);
    // Reads and parses a template's document without touching the cache: safe on any thread.
    static bool ParseTemplate(const std::string& name, Document& out, std::string& error);
    // The cache, main thread only: templates loaded or refused so far, by name.
    static bool TemplateKnown(const std::string& name);
    static std::vector<std::string> KnownTemplates();
    // Keeps what a finished template build made; nullptr (logged, remembered) when it failed.
    static GameObject* AdoptTemplate(const std::string& name, DocumentBuilder& built);
    static void RefuseTemplate(const std::string& name, const std::string& error);  // logged, remembered
    static inline int templatesReadByLoadTemplate = 0;  // how often LoadTemplate had to read a file itself
    static bool ReadText(const std::string& relative, std::string& out, std::string& error);
    static bool ReadFile(const std::string& path, std::string& out, std::string& error);  // by its own path
    static bool ReadFile(const std::string& path, std::string& out);                      // the same without the reason
    static void UnloadAll();  // forgets loaded templates (the engine destroys their objects)
};
