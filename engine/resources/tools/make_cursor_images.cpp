// Build tool: draws the canvas view's four image cursors as SVG files
// ("cursor/xiguan.svg" colour picker, "cursor/xuanzhuan.svg" rotate,
// "cursor/fangda.svg" zoom in, "cursor/suoxiao.svg" zoom out). Plain
// geometry, so every build writes the same files.
//
//   make_cursor_images <output root>   (its "cursor" folder must exist)
//
// The view renders each into a square pixmap and puts the hot spot at its
// centre, so every picture has its point of action there: the picker's tip,
// the middle of the rotation arrow and of the magnifier's lens. Dark shapes
// carry a light outline so that they stay visible on any colour.
#include <cmath>
#include <cstdio>
#include <string>

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kSide = 50;   // the view box; the view scales it to dp(50)
constexpr double kCentre = kSide / 2;
const char* const kDark = "#1a1a1a";
const char* const kLight = "#ffffff";

std::string num(double v)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.2f", std::fabs(v) < 0.005 ? 0.0 : v);
    return text;
}

std::string document(const std::string& body)
{
    const std::string side = num(kSide);
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\""
        + side + "\" height=\"" + side + "\" viewBox=\"0 0 " + side + " " + side + "\">\n" + body + "</svg>\n";
}

// An eyedropper drawn upright with its tip at the centre, then leaned 45
// degrees to the right.
std::string picker()
{
    const std::string c = num(kCentre);
    std::string body = "  <g transform=\"rotate(45 " + c + " " + c + ")\" stroke-linejoin=\"round\">\n";
    // Tip, glass tube, collar and rubber bulb, from the centre upwards.
    const std::string shape = "    <path d=\"M 25.00 25.00 L 23.20 20.50 L 23.20 9.50 L 26.80 9.50 L 26.80 20.50 Z\"/>\n"
                              "    <rect x=\"20.50\" y=\"7.00\" width=\"9.00\" height=\"3.00\" rx=\"1.00\"/>\n"
                              "    <path d=\"M 22.00 7.00 L 22.00 3.50 A 3.00 3.00 0 0 1 28.00 3.50 L 28.00 7.00 Z\"/>\n";
    body += "    <g fill=\"" + std::string(kLight) + "\" stroke=\"" + kLight + "\" stroke-width=\"4.00\">\n" + shape
        + "    </g>\n";
    body += "    <g fill=\"" + std::string(kLight) + "\" stroke=\"" + kDark + "\" stroke-width=\"1.60\">\n" + shape
        + "    </g>\n";
    // The liquid in the tube and the dark bulb.
    body += "    <path d=\"M 25.00 24.00 L 23.90 20.80 L 23.90 15.00 L 26.10 15.00 L 26.10 20.80 Z\" fill=\"" + std::string(kDark)
        + "\"/>\n";
    body += "    <path d=\"M 22.00 7.00 L 22.00 3.50 A 3.00 3.00 0 0 1 28.00 3.50 L 28.00 7.00 Z\" fill=\"" + std::string(kDark)
        + "\"/>\n";
    body += "  </g>\n";
    return document(body);
}

// A circular arrow around the centre: a 300 degree arc, clockwise from the
// top, with its head at the end.
std::string rotate()
{
    const double r = 13;
    const double start = -90, sweep = 300;
    const double end = (start + sweep) * kPi / 180;
    const double sx = kCentre, sy = kCentre - r;
    const double ex = kCentre + r * std::cos(end), ey = kCentre + r * std::sin(end);
    // Clockwise tangent and outward normal at the end of the arc.
    const double tx = -std::sin(end), ty = std::cos(end);
    const double nx = std::cos(end), ny = std::sin(end);
    const double head = 6, back = 1.5;
    const std::string arc = "M " + num(sx) + " " + num(sy) + " A " + num(r) + " " + num(r) + " 0 1 1 " + num(ex) + " "
        + num(ey);
    const std::string tip = num(ex + head * tx) + " " + num(ey + head * ty);
    const std::string left = num(ex - back * tx + head * nx) + " " + num(ey - back * ty + head * ny);
    const std::string right = num(ex - back * tx - head * nx) + " " + num(ey - back * ty - head * ny);
    const std::string arrow = "M " + tip + " L " + left + " L " + right + " Z";
    std::string body;
    body += "  <path d=\"" + arc + "\" fill=\"none\" stroke=\"" + kLight + "\" stroke-width=\"6.00\" stroke-linecap=\"round\"/>\n";
    body += "  <path d=\"" + arrow + "\" fill=\"" + kLight + "\" stroke=\"" + kLight
        + "\" stroke-width=\"3.00\" stroke-linejoin=\"round\"/>\n";
    body += "  <path d=\"" + arc + "\" fill=\"none\" stroke=\"" + kDark + "\" stroke-width=\"3.00\" stroke-linecap=\"round\"/>\n";
    body += "  <path d=\"" + arrow + "\" fill=\"" + kDark + "\"/>\n";
    // A dot where the view turns about.
    body += "  <circle cx=\"" + num(kCentre) + "\" cy=\"" + num(kCentre) + "\" r=\"2.00\" fill=\"" + kDark + "\" stroke=\""
        + kLight + "\" stroke-width=\"1.00\"/>\n";
    return document(body);
}

// A magnifier whose lens is centred, the handle to the lower right, with a
// plus or a minus in the lens.
std::string magnifier(bool plus)
{
    const double r = 11;
    const double lean = std::sqrt(0.5);
    const std::string c = num(kCentre);
    const std::string h0 = num(kCentre + (r + 1) * lean), h1 = num(kCentre + (r + 11) * lean);
    const std::string handle = "M " + h0 + " " + h0 + " L " + h1 + " " + h1;
    std::string body;
    body += "  <path d=\"" + handle + "\" stroke=\"" + kLight + "\" stroke-width=\"8.00\" stroke-linecap=\"round\"/>\n";
    body += "  <circle cx=\"" + c + "\" cy=\"" + c + "\" r=\"" + num(r) + "\" fill=\"" + kLight + "\" stroke=\"" + kLight
        + "\" stroke-width=\"6.00\"/>\n";
    body += "  <path d=\"" + handle + "\" stroke=\"" + kDark + "\" stroke-width=\"5.00\" stroke-linecap=\"round\"/>\n";
    body += "  <circle cx=\"" + c + "\" cy=\"" + c + "\" r=\"" + num(r) + "\" fill=\"" + kLight + "\" stroke=\"" + kDark
        + "\" stroke-width=\"3.00\"/>\n";
    const double arm = 6;
    std::string sign = "M " + num(kCentre - arm) + " " + c + " L " + num(kCentre + arm) + " " + c;
    if (plus)
        sign += " M " + c + " " + num(kCentre - arm) + " L " + c + " " + num(kCentre + arm);
    body += "  <path d=\"" + sign + "\" stroke=\"" + kDark + "\" stroke-width=\"3.00\" stroke-linecap=\"round\"/>\n";
    return document(body);
}

bool writeFile(const std::string& path, const std::string& text)
{
    FILE* out = std::fopen(path.c_str(), "wb");
    if (!out) {
        std::fprintf(stderr, "cannot write %s\n", path.c_str());
        return false;
    }
    const bool ok = std::fwrite(text.data(), 1, text.size(), out) == text.size();
    return std::fclose(out) == 0 && ok;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <output root>\n", argv[0]);
        return 2;
    }
    const std::string folder = std::string(argv[1]) + "/cursor";
    struct File {
        const char* name;
        std::string text;
    };
    const File files[] = {
        {"xiguan.svg", picker()},
        {"xuanzhuan.svg", rotate()},
        {"fangda.svg", magnifier(true)},
        {"suoxiao.svg", magnifier(false)},
    };
    for (const File& f : files) {
        if (!writeFile(folder + "/" + f.name, f.text))
            return 1;
    }
    return 0;
}
