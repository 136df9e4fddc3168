/*
 * Computes the light and dark schemes from one seed colour. fromSeed() converts the seed to Lab,
 * takes its hue and chroma, and fills each role with a tone of one of five palettes. tone() goes
 * the other way, from hue, chroma and lightness to sRGB, lowering the chroma until the colour can
 * be shown. Both schemes are built once, on first use, and ThemeColors passes on the changes of
 * ThemeState.
 */
#include "theme.h"

#include "theme.state.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

// sRGB (D65) <-> CIE Lab <-> LCh.
struct Lab { double l, a, b; };

// The sRGB transfer curve and its inverse, on channels from 0 to 1; 0.5 becomes about 0.214 in
// linear light. The Lab matrices need linear values.
double toLinear(double c) { return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4); }
double toGamma(double c) { return c <= 0.0031308 ? 12.92 * c : 1.055 * std::pow(c, 1 / 2.4) - 0.055; }

// The D65 white point: dividing by it gives white L* 100 with a and b near 0.
constexpr double xn = 0.95047, yn = 1.0, zn = 1.08883;
// Where the cube root gives way to a straight line near black. Their product is 8, the L* at which
// toLinearRgb() switches formula for y.
constexpr double eps = 216.0 / 24389.0, kappa = 24389.0 / 27.0;

double f(double t) { return t > eps ? std::cbrt(t) : (kappa * t + 16) / 116; }
double fInv(double t) { return t * t * t > eps ? t * t * t : (116 * t - 16) / kappa; }

Lab toLab(QColor c)
{
    const double r = toLinear(c.redF()), g = toLinear(c.greenF()), b = toLinear(c.blueF());
    const double x = (0.4124 * r + 0.3576 * g + 0.1805 * b) / xn;
    const double y = (0.2126 * r + 0.7152 * g + 0.0722 * b) / yn;
    const double z = (0.0193 * r + 0.1192 * g + 0.9505 * b) / zn;
    return {116 * f(y) - 16, 500 * (f(x) - f(y)), 200 * (f(y) - f(z))};
}

// Linear RGB of a Lab colour; components outside 0..1 mean out of gamut.
void toLinearRgb(const Lab &lab, double rgb[3])
{
    const double fy = (lab.l + 16) / 116;
    const double x = xn * fInv(fy + lab.a / 500);
    const double y = yn * (lab.l > kappa * eps ? fy * fy * fy : lab.l / kappa);
    const double z = zn * fInv(fy - lab.b / 200);
    rgb[0] = 3.2406 * x - 1.5372 * y - 0.4986 * z;
    rgb[1] = -0.9689 * x + 1.8758 * y + 0.0415 * z;
    rgb[2] = 0.0557 * x - 0.2040 * y + 1.0570 * z;
}

// The colour of the given tone (L*) at the palette's hue, with as much of the
// palette's chroma as fits into sRGB.
QColor tone(double hue, double chroma, double lightness)
{
    // Bisects the chroma: lo moves up to each value that fits, hi down to each that does not.
    // Thirty halvings narrow a range of 48 to less than a millionth. If no tried value fits, lo
    // stays 0, a grey of the same tone.
    const double h = hue * std::numbers::pi / 180;
    double lo = 0, hi = chroma, rgb[3];
    for (int i = 0; i < 30; ++i) {
        const double c = (lo + hi) / 2;
        toLinearRgb({lightness, c * std::cos(h), c * std::sin(h)}, rgb);
        const bool inGamut = std::all_of(rgb, rgb + 3, [](double v) { return v >= -1e-9 && v <= 1 + 1e-9; });
        (inGamut ? lo : hi) = c;
    }
    toLinearRgb({lightness, lo * std::cos(h), lo * std::sin(h)}, rgb);
    // The clamp takes off the small overshoot the gamut test tolerates.
    auto channel = [](double v) { return std::clamp(toGamma(std::clamp(v, 0.0, 1.0)), 0.0, 1.0); };
    return QColor::fromRgbF(float(channel(rgb[0])), float(channel(rgb[1])), float(channel(rgb[2])));
}

struct Palette
{
    double hue, chroma;
    QColor operator()(double t) const { return tone(hue, chroma, t); }
};

} // namespace

ColorScheme ColorScheme::fromSeed(QColor seed, bool dark)
{
    const Lab lab = toLab(seed);
    // atan2 gives -180 to 180 degrees; this brings it into 0 to 360, so -90 becomes 270.
    const double hue = std::fmod(std::atan2(lab.b, lab.a) * 180 / std::numbers::pi + 360, 360);
    const double chroma = std::hypot(lab.a, lab.b);

    // A dull seed is raised to chroma 48 and a stronger one keeps its own: 20 becomes 48, 60 stays
    // 60. The next three palettes share the hue at fixed low chromas, and the error palette
    // ignores the seed.
    const Palette p{hue, std::max(chroma, 48.0)};
    const Palette s{hue, 16};
    const Palette n{hue, 4};
    const Palette nv{hue, 8};
    const Palette e{25, 84};

    ColorScheme c;
    // Each colour and its "on" partner lie far apart in tone so that text stays readable: 40 under
    // 100 in light, 80 under 20 in dark.
    if (!dark) {
        c.primary = p(40); c.onPrimary = p(100); c.primaryContainer = p(90);
        c.secondary = s(40); c.onSecondary = s(100); c.secondaryContainer = s(90);
        c.error = e(40); c.onError = e(100);
        c.surface = n(98); c.onSurface = n(10); c.surfaceContainer = n(94); c.surfaceContainerHighest = n(90);
        c.onSurfaceVariant = nv(30); c.outline = nv(50);
        c.inverseSurface = n(20); c.inverseOnSurface = n(95);
    } else {
        c.primary = p(80); c.onPrimary = p(20); c.primaryContainer = p(30);
        c.secondary = s(80); c.onSecondary = s(20); c.secondaryContainer = s(30);
        c.error = e(80); c.onError = e(20);
        c.surface = n(6); c.onSurface = n(90); c.surfaceContainer = n(12); c.surfaceContainerHighest = n(22);
        c.onSurfaceVariant = nv(80); c.outline = nv(60);
        c.inverseSurface = n(90); c.inverseOnSurface = n(20);
    }
    return c;
}

const ColorScheme &lightTheme()
{
    static const ColorScheme scheme = ColorScheme::fromSeed(seedColor, false);
    return scheme;
}

const ColorScheme &darkTheme()
{
    static const ColorScheme scheme = ColorScheme::fromSeed(seedColor, true);
    return scheme;
}

ThemeColors::ThemeColors(QObject *parent)
    : QObject(parent)
{
    connect(&ThemeState::g(), &ThemeState::isDarkModeChanged, this, &ThemeColors::changed);
}

bool ThemeColors::dark() const
{
    return ThemeState::g().isDarkMode();
}
