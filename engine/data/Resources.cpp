/*
 * Finds asset files under a list of root folders and keeps the templates loaded from them. Names
 * become relative paths, which Find tries in each root in turn. LoadTemplate parses, builds and
 * adopts in one go, while a caller that builds by slices can use ParseTemplate, its own
 * DocumentBuilder and AdoptTemplate. Both ways share the same tables of loaded and refused names,
 * so a template is built once and a faulty one is not read again until UnloadAll.
 */
#include "engine/data/Resources.h"

#include "engine/core/DataFile.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/PlatformFiles.h"
#include "engine/data/Document.h"

#include <filesystem>
#include <map>

namespace fs = std::filesystem;

namespace {
std::vector<std::string> roots;
std::map<std::string, Ref<GameObject>> templates;
std::map<std::string, bool> failedTemplates;
std::vector<std::string> loadingTemplates;
}  // namespace

void Resources::SetRoots(std::vector<std::string> r)
{
    roots = std::move(r);
    // What was loaded or refused under the old folders says nothing about the new ones.
    UnloadAll();
}

const std::vector<std::string>& Resources::Roots() { return roots; }

bool Resources::IsAssetPath(const std::string& relative)
{
    // Refuses an empty path, one with a root, and ".." anywhere, so even "a..b.json" is turned
    // down.
    return !relative.empty() && !fs::path(relative).has_root_path() && relative.find("..") == std::string::npos;
}

std::string Resources::Find(const std::string& relative)
{
    if (!IsAssetPath(relative)) return "";
    // The first root that has the file wins, so an earlier folder can replace an asset of a later
    // one.
    for (auto& r : roots) {
        const std::string p = PlatformFiles::Join(r, relative);
        if (PlatformFiles::IsFile(p)) return p;
    }
    return "";
}

bool Resources::HasScene(const std::string& name) { return !ScenePath(name).empty(); }
bool Resources::HasTemplate(const std::string& name) { return !Find("templates/" + name + ".json").empty(); }
std::string Resources::ScenePath(const std::string& name) { return Find("scenes/" + name + ".json"); }

std::vector<std::string> Resources::SceneNames()
{
    std::vector<std::string> out;
    for (auto& r : roots)
        for (std::string& name : PlatformFiles::List(PlatformFiles::Join(r, "scenes"), ".json"))
            out.push_back(std::move(name));
    return out;
}

bool Resources::ReadText(const std::string& relative, std::string& out, std::string& error)
{
    if (!IsAssetPath(relative)) {
        error = "\"" + relative + "\" is not a path inside the asset folders";
        return false;
    }
    std::string path = Find(relative);
    if (path.empty()) {
        error = "no asset \"" + relative + "\" in the asset folders";
        return false;
    }
    return ReadFile(path, out, error);
}

bool Resources::ReadFile(const std::string& path, std::string& out, std::string& error)
{
    return DataFile::Read(path, out, error);
}

bool Resources::ReadFile(const std::string& path, std::string& out)
{
    std::string error;
    return ReadFile(path, out, error);
}

bool Resources::ParseTemplate(const std::string& name, Document& out, std::string& error)
{
    std::string text;
    std::string rel = "templates/" + name + ".json";
    // The text is read first, and Find then supplies the full path for error messages. HasTemplate
    // only asks whether a file exists, so a template named here may still fail when it is loaded.
    return ReadText(rel, text, error) &&
           ParseDocument(Find(rel), text, out, error, [](const std::string& n) { return HasTemplate(n); });
}

bool Resources::TemplateKnown(const std::string& name)
{
    auto it = templates.find(name);
    // A handle whose object is gone reads empty, so that template counts as unknown and can be
    // loaded again.
    return (it != templates.end() && it->second) || failedTemplates.count(name);
}

std::vector<std::string> Resources::KnownTemplates()
{
    std::vector<std::string> out;
    for (auto& [name, root] : templates)
        if (root) out.push_back(name);
    for (auto& [name, failed] : failedTemplates) out.push_back(name);
    return out;
}

void Resources::RefuseTemplate(const std::string& name, const std::string& error)
{
    Log::Error(error);
    failedTemplates[name] = true;
}

// The builder must have finished or failed before it comes here; this is not checked.
GameObject* Resources::AdoptTemplate(const std::string& name, DocumentBuilder& built)
{
    if (auto it = templates.find(name); it != templates.end() && it->second) {
        built.Rollback();  // loaded meanwhile: the first copy stays the one everybody uses
        return it->second.Get();
    }
    if (built.Failed()) {
        RefuseTemplate(name, built.Error());
        return nullptr;
    }
    GameObject* root = built.Root();
    if (!root) {
        RefuseTemplate(name, Find("templates/" + name + ".json") + ": a template needs one object without a parent");
        return nullptr;
    }
    // A finished builder destroys nothing when it goes, so the root stays alive after it.
    templates[name] = root;
    return root;
}

GameObject* Resources::LoadTemplate(const std::string& name)
{
    auto it = templates.find(name);
    if (it != templates.end() && it->second) return it->second.Get();
    if (failedTemplates.count(name)) return nullptr;
    // A template enters the table only after its build, so one whose fields lead back to it,
    // directly or through another, is caught by this list. The name is not marked as refused here;
    // the outer build decides that.
    for (auto& l : loadingTemplates)
        if (l == name) {
            Log::Error("template \"" + name + "\" refers to itself");
            return nullptr;
        }
    ++templatesReadByLoadTemplate;
    Document doc;
    std::string error;
    if (!ParseTemplate(name, doc, error)) {
        RefuseTemplate(name, error);
        return nullptr;
    }
    loadingTemplates.push_back(name);
    DocumentBuilder builder(std::move(doc), nullptr, true);
    // The budget is far beyond any real object count, so one Step normally does the whole build.
    while (!builder.Step(1 << 30)) {}
    loadingTemplates.pop_back();
    return AdoptTemplate(name, builder);
}

void Resources::UnloadAll()
{
    templates.clear();
    // Forgetting the refusals gives a corrected file another chance.
    failedTemplates.clear();
}
