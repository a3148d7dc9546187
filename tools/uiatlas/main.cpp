// uiatlas: rasterises the UI's SVG pictures into one atlas picture and a list of where each sits.
//
//   uiatlas --density D --png OUT.png --json OUT.json PICTURE.svg...
//
// An SVG's size is in the canvas's reference pixels; D atlas pixels stand for one of them. A
// picture drawn as a nine-slice panel names its border (reference pixels) in its root element:
// data-slice="L T R B" or data-slice="ALL"; the corners keep their size, the edges and middle stretch.

#include <cairo.h>
#include <librsvg/rsvg.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Packs SVG pictures into one PNG and writes a JSON list of where each one lies. Load fills in a
// picture's border, handle and size, Pack then gives it a place, and main draws it there and lists
// it. Packing needs the sizes of all pictures, so every one is loaded before any is placed. Two
// units run side by side: width, height and slice are in reference pixels, while w, h, x and y are
// in atlas pixels. Any failure ends the run with code 1 and a message.
struct Picture {
    std::string name;  // the file's stem
    std::string path;
    RsvgHandle* handle = nullptr;
    double width = 0, height = 0;  // reference pixels
    double slice[4] = {0, 0, 0, 0};
    int w = 0, h = 0;  // atlas pixels
    int x = 0, y = 0;
};

constexpr int kPad = 2;  // transparent pixels round each picture, so filtering never takes a neighbour's

int Fail(const std::string& why)
{
    std::cerr << "uiatlas: " << why << "\n";
    return 1;
}

// The data-slice attribute of the root element, read from the text.
bool ReadSlice(const std::string& text, double slice[4], std::string& why)
{
    const auto at = text.find("data-slice=\"");
    // No attribute is no error: the slice keeps the zeros that Picture starts with.
    if (at == std::string::npos) return true;
    // 12 is the length of the text searched for, up to and including its opening quote.
    const auto end = text.find('"', at + 12);
    std::istringstream in(text.substr(at + 12, end - at - 12));
    std::vector<double> v;
    for (double d; in >> d;) v.push_back(d);
    if (v.size() == 1) v = {v[0], v[0], v[0], v[0]};
    // Written as a negated range so that NaN, which fails every comparison, is refused along with
    // negative widths and those of 1000 or more.
    if (v.size() != 4 || std::any_of(v.begin(), v.end(), [](double d) { return !(d >= 0 && d < 1000); })) {
        why = "data-slice takes one or four border widths of 0 or more";
        return false;
    }
    std::copy(v.begin(), v.end(), slice);
    return true;
}

bool Load(Picture& p, double density, std::string& why)
{
    std::ifstream f(p.path, std::ios::binary);
    std::stringstream ss;
    ss << f.rdbuf();
    const std::string text = ss.str();
    if (!f || text.empty()) {
        why = "cannot read it";
        return false;
    }
    if (!ReadSlice(text, p.slice, why)) return false;
    GError* error = nullptr;
    // The handle outlives this call and belongs to the picture; main releases it once the picture
    // is drawn.
    p.handle = rsvg_handle_new_from_data(reinterpret_cast<const guint8*>(text.data()), text.size(), &error);
    if (!p.handle) {
        why = error ? error->message : "not an SVG picture";
        if (error) g_error_free(error);
        return false;
    }
    if (!rsvg_handle_get_intrinsic_size_in_pixels(p.handle, &p.width, &p.height) || p.width <= 0 || p.height <= 0 ||
        p.width > 2048 || p.height > 2048) {
        why = "needs a width and height in pixels (1 to 2048)";
        return false;
    }
    // Rounded up so that a part pixel at the edge still has room: 25 reference pixels at density
    // 1.5 make 37.5, stored as 38.
    p.w = int(std::ceil(p.width * density));
    p.h = int(std::ceil(p.height * density));
    return true;
}

// Shelves, tallest pictures first, in a square-ish atlas of a power-of-two width.
int Pack(std::vector<Picture>& pictures, int& height)
{
    // Pointers are sorted in place of the pictures, so the caller's vector keeps its order by
    // name. It must not grow while they are in use.
    std::vector<Picture*> order;
    long area = 0;
    int widest = 0;
    for (Picture& p : pictures) {
        order.push_back(&p);
        area += long(p.w + kPad * 2) * (p.h + kPad * 2);
        widest = std::max(widest, p.w + kPad * 2);
    }
    // Stable, so pictures of equal height stay in name order and the same input gives the same
    // layout.
    std::stable_sort(order.begin(), order.end(), [](Picture* a, Picture* b) { return a->h > b->h; });
    // Doubled until the widest picture fits and a square of that width would hold the total area.
    // One picture of 100 by 50 takes 104 by 54 with its padding: 64 is too narrow, so the width
    // becomes 128.
    int width = 64;
    while (width < widest || long(width) * width < area) width *= 2;
    int x = 0, y = 0, shelf = 0;
    for (Picture* p : order) {
        // Starts a new shelf below the tallest picture of the last one. On an empty shelf this
        // cannot be true, as the atlas is at least as wide as the widest picture.
        if (x + p->w + kPad * 2 > width) {
            x = 0;
            y += shelf;
            shelf = 0;
        }
        p->x = x + kPad;
        p->y = y + kPad;
        x += p->w + kPad * 2;
        shelf = std::max(shelf, p->h + kPad * 2);
    }
    // The height is just what the shelves use and, unlike the width, need not be a power of two.
    height = y + shelf;
    return width;
}

std::string Number(double v)
{
    char buf[32];
    std::snprintf(buf, sizeof buf, "%g", v);
    return buf;
}

}  // namespace

int main(int argc, char** argv)
{
    double density = 1;
    std::string pngPath, jsonPath;
    std::vector<Picture> pictures;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if ((a == "--density" || a == "--png" || a == "--json") && i + 1 >= argc) return Fail(a + " needs a value");
        if (a == "--density") {
            density = std::atof(argv[++i]);
            // atof gives 0 for text that is not a number, and this range refuses that too.
            if (!(density > 0.1 && density <= 8)) return Fail("--density takes a number from 0.1 to 8");
        } else if (a == "--png") {
            pngPath = argv[++i];
        } else if (a == "--json") {
            jsonPath = argv[++i];
        } else {
            Picture p;
            p.path = a;
            p.name = std::filesystem::path(a).stem().string();
            pictures.push_back(p);
        }
    }
    if (pngPath.empty() || jsonPath.empty() || pictures.empty())
        return Fail("usage: uiatlas --density D --png OUT.png --json OUT.json PICTURE.svg...");
    // Sorting brings equal names together, so comparing neighbours finds every double. Names must
    // differ because they are the keys of the JSON list, and files from two folders can share a
    // stem.
    std::sort(pictures.begin(), pictures.end(), [](const Picture& a, const Picture& b) { return a.name < b.name; });
    for (size_t i = 1; i < pictures.size(); ++i)
        if (pictures[i].name == pictures[i - 1].name) return Fail("two pictures are called " + pictures[i].name);
    for (Picture& p : pictures)
        if (std::string why; !Load(p, density, why)) return Fail(p.path + ": " + why);

    int height = 0;
    const int width = Pack(pictures, height);
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
    cairo_t* cr = cairo_create(surface);
    for (const Picture& p : pictures) {
        // The viewport keeps the unrounded size, so the picture is scaled by exactly the density,
        // while the clip to the whole-pixel box keeps it out of the padding.
        RsvgRectangle viewport{double(p.x), double(p.y), p.width * density, p.height * density};
        GError* error = nullptr;
        cairo_save(cr);
        cairo_rectangle(cr, p.x, p.y, p.w, p.h);
        cairo_clip(cr);
        const bool drawn = rsvg_handle_render_document(p.handle, cr, &viewport, &error);
        cairo_restore(cr);
        if (!drawn) {
            std::string why = error ? error->message : "cannot be drawn";
            if (error) g_error_free(error);
            return Fail(p.path + ": " + why);
        }
        g_object_unref(p.handle);
    }
    cairo_destroy(cr);
    std::filesystem::create_directories(std::filesystem::path(pngPath).parent_path());
    if (cairo_surface_write_to_png(surface, pngPath.c_str()) != CAIRO_STATUS_SUCCESS)
        return Fail("cannot write " + pngPath);
    cairo_surface_destroy(surface);

    std::ostringstream json;
    json << "{\"density\": " << Number(density) << ", \"width\": " << width << ", \"height\": " << height
         << ",\n \"sprites\": {";
    for (size_t i = 0; i < pictures.size(); ++i) {
        const Picture& p = pictures[i];
        // The slice goes out in reference pixels beside a place in atlas pixels, so a reader needs
        // the density written above to bring them together.
        json << (i ? ",\n  " : "\n  ") << '"' << p.name << "\": {\"x\": " << p.x << ", \"y\": " << p.y
             << ", \"w\": " << p.w << ", \"h\": " << p.h << ", \"slice\": [" << Number(p.slice[0]) << ", "
             << Number(p.slice[1]) << ", " << Number(p.slice[2]) << ", " << Number(p.slice[3]) << "]}";
    }
    json << "\n }}\n";
    std::ofstream out(jsonPath);
    out << json.str();
    if (!out) return Fail("cannot write " + jsonPath);
    return 0;
}
