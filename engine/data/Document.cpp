/*
 * Turns JSON text into checked descriptions, and those into objects. ParseDocument walks the list
 * once, gathering ids, references and template names with their places, and settles them at the
 * end, so an entry may name a later one. DocumentBuilder then goes through the descriptions in
 * three passes, with phase and cursor keeping its place between Step calls. The order matters:
 * parents and references can be resolved only after the first pass has registered the ids. Objects
 * are held through handles because they may be destroyed between slices, and the first error rolls
 * the whole build back.
 */
#include "engine/data/Document.h"

#include "engine/core/Behaviour.h"
#include "engine/core/Engine.h"
#include "engine/core/FieldCodecs.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/data/Resources.h"

#include <nlohmann/json.hpp>

#include <map>
#include <set>

namespace {
// The result is false in every case, so a check can report and leave in one return statement.
bool Fail(std::string& error, const std::string& path, const std::string& where, const std::string& why)
{
    error = DataError(path, where, why);
    return false;
}

// Every "@id" string inside a reference field's value.
void CollectRefs(const Json& j, std::vector<std::string>& out)
{
    // rfind with position 0 is a prefix test: "@spawn0" gives "spawn0", while "a@b" gives nothing.
    // Arrays are followed to any depth; a JSON object is not entered.
    if (j.is_string()) {
        const auto& s = j.get_ref<const std::string&>();
        if (s.rfind("@", 0) == 0) out.push_back(s.substr(1));
    } else if (j.is_array()) {
        for (auto& x : j) CollectRefs(x, out);
    }
}

// Works like CollectRefs for the nine-character prefix: "template:Crate" gives "Crate".
void CollectTemplates(const Json& j, std::vector<std::string>& out)
{
    if (j.is_string()) {
        const auto& s = j.get_ref<const std::string&>();
        if (s.rfind("template:", 0) == 0) out.push_back(s.substr(9));
    } else if (j.is_array()) {
        for (auto& x : j) CollectTemplates(x, out);
    }
}

// Checks names only; the values are judged when LoadFields runs during the build. References and
// templates are appended with their place for ParseDocument to settle, since ids further down the
// list are not known yet.
bool CheckFields(const TypeDesc& type, const Json& fields, const std::string& where, const std::string& path,
                 std::string& error, std::vector<std::pair<std::string, std::string>>& refs,
                 std::vector<std::pair<std::string, std::string>>& templates)
{
    if (!fields.is_object()) return Fail(error, path, where, "\"fields\" must be an object");
    for (auto& [name, value] : fields.items()) {
        const FieldDesc* f = type.Field(name);
        if (!f) return Fail(error, path, where + ".fields." + name, "unknown field of " + type.name);
        // warm gets the value before anything has checked its type, so it has to cope with
        // whatever JSON the field holds.
        if (f->warm) f->warm(value);  // on the parse's worker: the build then finds the assets made
        if (f->isReference) {
            std::vector<std::string> ids, tpls;
            CollectRefs(value, ids);
            CollectTemplates(value, tpls);
            for (auto& id : ids) refs.emplace_back(id, where + ".fields." + name);
            for (auto& t : tpls) templates.emplace_back(t, where + ".fields." + name);
        }
    }
    return true;
}

// Parents name objects of the document, and following parents from any object ends at a root.
bool CheckParents(const Document& doc, const std::map<std::string, size_t>& objectIds, std::string& error)
{
    // Index of each object's parent, with -1 for a root. Only object ids are looked up, so a
    // parent that names a component's id is refused here even though the id exists.
    std::vector<int> parentOf(doc.objects.size(), -1);
    for (size_t i = 0; i < doc.objects.size(); ++i) {
        const ObjectDesc& d = doc.objects[i];
        if (d.parent.empty()) continue;
        auto it = objectIds.find(d.parent.substr(1));
        if (it == objectIds.end())
            return Fail(error, doc.path, d.where + ".parent", "\"" + d.parent + "\" is not an object");
        if (it->second == i) return Fail(error, doc.path, d.where + ".parent", "an object cannot be its own parent");
        parentOf[i] = int(it->second);
    }
    // 0 not seen, 1 on the chain being followed, 2 known to end at a root
    std::vector<char> state(doc.objects.size(), 0);
    std::vector<size_t> chain;
    for (size_t i = 0; i < doc.objects.size(); ++i) {
        chain.clear();
        int at = int(i);
        // Follows parents until a root or an object seen before. With 0 under 1 and 1 under 2, the
        // first walk visits 0, 1 and 2, and later walks from 1 and 2 stop at once. Each object is
        // entered once, so long chains cost no repeated work.
        while (at >= 0 && state[size_t(at)] == 0) {
            state[size_t(at)] = 1;
            chain.push_back(size_t(at));
            at = parentOf[size_t(at)];
        }
        // Finished chains are marked 2 before the next walk starts, so a 1 found here belongs to
        // this very walk. If 0 and 1 name each other, the walk goes 0, 1 and meets 0 again.
        if (at >= 0 && state[size_t(at)] == 1) {
            const ObjectDesc& d = doc.objects[size_t(at)];
            return Fail(error, doc.path, d.where + ".parent",
                        "\"" + d.parent + "\" leads back to this object: parents make a cycle");
        }
        for (size_t c : chain) state[c] = 2;
    }
    return true;
}
}  // namespace

bool ParseDocument(const std::string& path, const std::string& text, Document& out, std::string& error,
                   const std::function<bool(const std::string&)>& templateExists)
{
    // The output is cleared first and filled as the list is read, so after a false return it may
    // hold part of the document and must not be built.
    out = Document{};
    out.path = path;
    Json root;
    std::string why;
    if (!ParseData(text, root, why)) {
        error = DataError(path, "", why);
        return false;
    }
    DataReader top(root, why, "top level");
    // The order of the tests matters: on a non-const Json, [] would insert a missing key as null,
    // and it throws on values such as strings.
    if (!root.is_object() || !top.Has("objects") || !root["objects"].is_array())
        return Fail(error, path, "top level", "expected an object with an \"objects\" array");
    if (!top.Only({"objects", "comment"})) return Fail(error, path, "", why);

    // Objects and components share one set of ids, because a reference may point at either.
    // objectIds holds the objects alone, for the parent check.
    std::set<std::string> ids;
    std::map<std::string, size_t> objectIds;                     // object id -> index
    std::vector<std::pair<std::string, std::string>> refs;       // id, where
    std::vector<std::pair<std::string, std::string>> templates;  // name, where
    const Json& list = root["objects"];
    for (size_t i = 0; i < list.size(); ++i) {
        const Json& o = list[i];
        ObjectDesc d;
        d.where = "objects[" + std::to_string(i) + "]";
        // The name goes into the place of every later refusal, so it is read first.
        DataReader keys(o, why, d.where);
        if (!keys.Only({"id", "name", "tag", "layer", "active", "parent", "position", "rotation", "scale", "components",
                        "template", "overrides"}) ||
            !keys.Read("name", d.name))
            return Fail(error, path, "", why);
        d.hasName = keys.Has("name");
        if (d.hasName) d.where += " (\"" + d.name + "\")";
        // A second reader carries the longer place into its messages, such as objects[2] ("Crate")
        // instead of objects[2].
        DataReader r(o, why, d.where);
        if (!r.Read("id", d.id) || !r.Read("tag", d.tag) || !r.Read("parent", d.parent) ||
            !r.Read("template", d.templateName) || !r.Read("layer", d.layer, 0, 31) || !r.Read("active", d.active) ||
            !r.Read("position", d.position) || !r.Read("scale", d.scale) || !r.Read("rotation", d.rotation))
            return Fail(error, path, "", why);
        // The defaults cannot be told from the same values written out, so presence is recorded
        // apart. Phase 1 needs it to leave a template's own placement alone where the data gives
        // none.
        d.hasPosition = r.Has("position");
        d.hasRotation = r.Has("rotation");
        d.hasScale = r.Has("scale");
        if (!d.id.empty()) {
            if (!ids.insert(d.id).second) return Fail(error, path, d.where + ".id", "duplicate id \"" + d.id + "\"");
            objectIds[d.id] = i;
        }
        if (!d.parent.empty()) {
            if (d.parent.rfind("@", 0) != 0) return Fail(error, path, d.where + ".parent", "expected \"@id\"");
            // The existence of the parent is checked with the other references; CheckParents later
            // makes sure that it is an object and not a component.
            refs.emplace_back(d.parent.substr(1), d.where + ".parent");
        }
        if (!d.templateName.empty()) {
            if (o.contains("components"))
                return Fail(error, path, d.where, "a template instance takes \"overrides\", not \"components\"");
            templates.emplace_back(d.templateName, d.where + ".template");
            if (o.contains("overrides")) {
                if (!o["overrides"].is_object()) return Fail(error, path, d.where + ".overrides", "expected an object");
                for (auto& [typeName, fields] : o["overrides"].items()) {
                    const TypeDesc* t = Registry::Find(typeName);
                    if (!t) return Fail(error, path, d.where + ".overrides." + typeName, "unknown component type");
                    if (!CheckFields(*t, fields, d.where + ".overrides." + typeName, path, error, refs, templates))
                        return false;
                }
                // Copied because root dies with this function, while the builder reads the values
                // much later.
                d.overrides = std::make_shared<const Json>(o["overrides"]);
            }
        } else if (o.contains("overrides")) {
            return Fail(error, path, d.where + ".overrides", "only template instances take overrides");
        }
        if (o.contains("components")) {
            const Json& comps = o["components"];
            if (!comps.is_array()) return Fail(error, path, d.where + ".components", "expected an array");
            for (size_t c = 0; c < comps.size(); ++c) {
                const Json& cj = comps[c];
                ComponentDesc cd;
                cd.where = d.where + ".components[" + std::to_string(c) + "]";
                DataReader ck(cj, why, cd.where);
                std::string typeName;
                if (!ck.IsObject("an object with a \"type\"") || !ck.Need("type", typeName))
                    return Fail(error, path, "", why);
                cd.type = Registry::Find(typeName);
                if (!cd.type) return Fail(error, path, cd.where, "unknown component type \"" + typeName + "\"");
                // Overrides do not ask for create, since they change a component the template
                // already has, whereas an entry here has to be made.
                if (!cd.type->create) return Fail(error, path, cd.where, typeName + " cannot be made from data");
                cd.where += " (" + typeName + ")";
                DataReader cr(cj, why, cd.where);
                if (!cr.Only({"type", "id", "enabled", "fields"}) || !cr.Read("id", cd.id) ||
                    !cr.Read("enabled", cd.enabled))
                    return Fail(error, path, "", why);
                if (!cd.id.empty() && !ids.insert(cd.id).second)
                    return Fail(error, path, cd.where + ".id", "duplicate id \"" + cd.id + "\"");
                if (cj.contains("fields")) {
                    if (!CheckFields(*cd.type, cj["fields"], cd.where, path, error, refs, templates)) return false;
                    cd.fields = std::make_shared<const Json>(cj["fields"]);
                }
                d.components.push_back(std::move(cd));
            }
        }
        out.objects.push_back(std::move(d));
    }
    // Runs after the whole list is read, so an object may refer to one that stands further down.
    for (auto& [id, where] : refs)
        if (!ids.count(id)) return Fail(error, path, where, "dangling reference \"@" + id + "\"");
    if (!CheckParents(out, objectIds, error)) return false;
    std::set<std::string> named;
    for (auto& [name, where] : templates) {
        // An empty templateExists accepts every name, which leaves a wrong one to be found by the
        // build.
        if (templateExists && !templateExists(name))
            return Fail(error, path, where, "no template named \"" + name + "\"");
        // insert reports whether the name is new, so each template is listed once, in the order of
        // first mention.
        if (named.insert(name).second) out.templates.push_back(name);
    }
    return true;
}

// ---------------------------------------------------------------------------------------------

struct DocumentBuilder::Context : LoadContext {
    DocumentBuilder* owner;
    explicit Context(DocumentBuilder* o) : owner(o) {}
    // Serves references to objects and components alike. An id whose object has been destroyed
    // since gives nullptr, as an unknown one does.
    Object* ResolveId(const std::string& id) override
    {
        auto it = owner->ids.find(id);
        return it == owner->ids.end() ? nullptr : it->second.Get();
    }
    // Loading may start another builder inside this one's Step; Resources stops templates that
    // lead back to themselves.
    GameObject* ResolveTemplate(const std::string& name) override { return Resources::LoadTemplate(name); }
};

DocumentBuilder::DocumentBuilder(Document d, Scene* s, bool tmpl)
    : doc(std::move(d)), scene(s), asTemplate(tmpl), context(std::make_unique<Context>(this))
{
    // Sized once, so that made[i] belongs to doc.objects[i] in all phases.
    made.assign(doc.objects.size(), nullptr);
}

DocumentBuilder::~DocumentBuilder()
{
    // After a failed Step the objects are already gone and the handles empty, so this second
    // rollback finds nothing to do. A finished build keeps its objects, which then outlive the
    // builder.
    if (phase < 3 || Failed()) Rollback();
}

float DocumentBuilder::Progress() const
{
    if (doc.objects.empty()) return phase >= 3 ? 1.f : 0.f;
    float per = float(doc.objects.size());
    // Each phase counts as a third. With 10 objects, phase 1 and cursor 5 give (10 + 5) / 30 =
    // 0.5.
    return std::min(1.f, (float(phase) * per + float(cursor)) / (3 * per));
}

GameObject* DocumentBuilder::Root() const
{
    for (size_t i = 0; i < doc.objects.size(); ++i)
        if (doc.objects[i].parent.empty() && made[i]) return made[i].Get();
    return nullptr;
}

// Destroying a root takes its children with it; their handles then read empty, so each is looked
// at through its handle only.
void DocumentBuilder::Rollback()
{
    for (auto& r : made)
        if (GameObject* go = r.Get(); go && !go->transform().Parent()) Engine::DestroyImmediate(go);
    // Catches what is still alive after the roots are gone, such as an object that hangs under a
    // parent this builder did not make.
    for (auto& r : made)
        if (GameObject* go = r.Get()) Engine::DestroyImmediate(go);
    // The size stays, so indexing by cursor remains valid, and a repeated rollback does nothing.
    made.assign(made.size(), nullptr);
    ids.clear();
}

namespace {
// place: the file and the component, in front of a warning a field's load gives.
bool LoadFields(Component& c, const TypeDesc& type, const Json& fields, LoadContext* ctx, std::string& why,
                std::string& where, const std::string& place)
{
    for (auto& [name, value] : fields.items()) {
        const FieldDesc* f = type.Field(name);
        if (!f) {
            where = ".fields." + name;
            why = "unknown field of " + type.name;
            return false;
        }
        // A false return refuses the document. Text left in why after a success is only a warning,
        // and it is cleared so that the next field does not report it again.
        if (!f->load(c, value, ctx, why)) {
            where = ".fields." + name;
            return false;
        }
        if (!why.empty()) Log::Warning(place + ".fields." + name + ": " + why);
        why.clear();
    }
    return true;
}
}  // namespace

// Phase 0 makes objects and components, phase 1 places and parents them, phase 2 loads field values.
bool DocumentBuilder::Step(int budget)
{
    // The scene handle reads empty once the scene is gone. The error is set before the loop, so no
    // further object is made and the rollback below runs.
    if (!asTemplate && !scene && phase < 3 && error.empty())
        error = doc.path + ": the scene was unloaded while it was being built";
    while (phase < 3 && budget > 0 && error.empty()) {
        if (cursor >= doc.objects.size()) {
            // Moving to the next phase costs no budget; only a handled object does. Three objects
            // therefore need a budget of 9 in all.
            ++phase;
            cursor = 0;
            continue;
        }
        ObjectDesc& d = doc.objects[cursor];
        GameObject* go = made[cursor].Get();
        // Code running between two slices may have destroyed it, so the handle is asked again for
        // each object.
        if (phase > 0 && !go) {
            error = doc.path + ": " + d.where + ": the object was destroyed while the document was being built";
            break;
        }
        if (phase == 0) {
            if (!d.templateName.empty()) {
                if (asTemplate) {
                    error = doc.path + ": " + d.where + ": templates cannot hold template instances";
                    break;
                }
                GameObject* t = Resources::LoadTemplate(d.templateName);
                if (!t) {
                    error =
                        doc.path + ": " + d.where + ".template: the template \"" + d.templateName + "\" did not load";
                    break;
                }
                go = Engine::InstantiateInScene(*t, scene.Get());
                // Without the test, the default name "GameObject" would replace the one the
                // template gave.
                if (d.hasName) go->name = d.name;
                // Only false is applied: true is also what an absent key reads as, and it leaves
                // the template's own state.
                if (!d.active) go->SetActive(false);
            } else {
                go = asTemplate ? GameObject::CreateTemplatePart(d.name) : GameObject::Create(d.name, scene.Get());
                go->tag = d.tag;
                go->layer = d.layer;
                go->SetActive(d.active);
                for (auto& cd : d.components) {
                    Component* c = go->AddComponent(*cd.type);
                    // The enabled flag has an effect on Behaviours alone; for other components it
                    // is read and passed over.
                    if (auto* b = dynamic_cast<Behaviour*>(c)) b->SetEnabled(cd.enabled);
                    if (!cd.id.empty()) ids[cd.id] = c;
                }
            }
            made[cursor] = go;
            if (!d.id.empty()) ids[d.id] = go;
        } else if (phase == 1) {
            if (!d.parent.empty()) {
                auto it = ids.find(d.parent.substr(1));
                // The id map also holds components, and the cast turns one of those into nullptr.
                auto* p = it == ids.end() ? nullptr : dynamic_cast<GameObject*>(it->second.Get());
                if (!p) {
                    error = doc.path + ": " + d.where + ".parent: \"" + d.parent + "\" is not an object";
                    break;
                }
                go->transform().SetParent(&p->transform(), false);
            }
            // An object made here takes all three values, defaults included. An instance takes
            // just those the data names: with only "position" given, it keeps the template's
            // rotation and scale.
            if (d.templateName.empty() || d.hasPosition) go->transform().SetLocalPosition(d.position);
            if (d.templateName.empty() || d.hasRotation) go->transform().SetLocalRotation(d.rotation);
            if (d.templateName.empty() || d.hasScale) go->transform().SetLocalScale(d.scale);
        } else {
            std::string why, where;
            if (d.templateName.empty()) {
                size_t ci = 0;
                for (auto& c : go->Components()) {
                    // Descriptions are paired with components by order, so Components() has to
                    // keep the order in which phase 0 added them. The object's own transform has
                    // no description and must be skipped, or each value set would go to the wrong
                    // component.
                    if (c.get() == &go->transform()) continue;
                    if (ci >= d.components.size()) break;
                    ComponentDesc& cd = d.components[ci++];
                    if (cd.fields &&
                        !LoadFields(*c, *cd.type, *cd.fields, context.get(), why, where, doc.path + ": " + cd.where)) {
                        error = doc.path + ": " + cd.where + where + ": " + why;
                        break;
                    }
                }
            } else if (d.overrides) {
                for (auto& [typeName, fields] : d.overrides->items()) {
                    const TypeDesc* t = Registry::Find(typeName);
                    Component* target = nullptr;
                    // The search does not stop at the first match: if the template has several
                    // components of this type, the last one gets the overrides.
                    for (auto& c : go->Components())
                        if (c->Type() == t) target = c.get();
                    if (!target) {
                        error =
                            doc.path + ": " + d.where + ".overrides." + typeName + ": the template has no " + typeName;
                        break;
                    }
                    if (!LoadFields(*target, *t, fields, context.get(), why, where,
                                    doc.path + ": " + d.where + ".overrides." + typeName)) {
                        error = doc.path + ": " + d.where + ".overrides." + typeName + where + ": " + why;
                        break;
                    }
                }
            }
            // The breaks above leave only the inner loops; this one ends the build before the
            // cursor passes the failed object.
            if (!error.empty()) break;
        }
        ++cursor;
        --budget;
    }
    // Completes a phase whose last object used up the budget, so the caller need not Step again
    // just to learn that the build is done.
    while (error.empty() && phase < 3 && cursor >= doc.objects.size()) {
        ++phase;
        cursor = 0;
    }
    if (!error.empty()) {
        Rollback();
        // True means no more work, not success: a caller looping until Step returns true has to
        // ask Failed() afterwards.
        return true;
    }
    return phase >= 3;
}
