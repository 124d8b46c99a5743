#pragma once

// Static numeric helpers. Their rules for ties, NaN and reversed bounds are
// relied on by stroke and layout code, so they are exact, not "usual".

#include "OrvEngineGlobal.h"

class ORV_ENGINE_EXPORT Math {
public:
    static constexpr double PI = 3.141592653589793;
    static constexpr double E = 2.718281828459045;
    static constexpr float MaxFloat = 3.4028234663852886e+38f;
    static constexpr float MinFloat = 1.1754943508222875e-38f; // smallest positive normal
    static constexpr int MaxInt = 2147483647;
    static constexpr int MinInt = -2147483647 - 1;
    static constexpr short MaxShort = 32767;
    static constexpr short MinShort = -32768;

    // The most negative int stays unchanged.
    static int abs(int x);
    static float abs(float x);
    static double abs(double x);

    static float acos(float x);
    static double acos(double x);
    static float asin(float x);
    static double asin(double x);
    static float cos(float x);
    static double cos(double x);
    static float sin(float x);
    static double sin(double x);
    static float tan(float x);
    static double tan(double x);
    static float atan2(float y, float x);
    static double atan2(double y, double x);

    static float ceil(float x);
    static float floor(float x);
    // Halves round away from zero.
    static float round(float x);

    static float pow(float base, float exponent);
    static double pow(double base, double exponent);
    static float sqrt(float x);
    static double sqrt(double x);
    // sqrt(a * a + b * b) without rescaling: very large arguments overflow.
    static float hypot(float a, float b);
    static double hypot(double a, double b);

    // Fold from the left; a later value wins only when strictly greater
    // (max) or less (min), so ties and NaN keep the earlier value.
    static int max(int a, int b);
    static int max(int a, int b, int c);
    static int max(int a, int b, int c, int d);
    static float max(float a, float b);
    static float max(float a, float b, float c);
    static float max(float a, float b, float c, float d);
    static double max(double a, double b);
    static double max(double a, double b, double c);
    static double max(double a, double b, double c, double d);
    static int min(int a, int b);
    static int min(int a, int b, int c);
    static int min(int a, int b, int c, int d);
    static float min(float a, float b);
    static float min(float a, float b, float c);
    static float min(float a, float b, float c, float d);
    static double min(double a, double b);
    static double min(double a, double b, double c);
    static double min(double a, double b, double c, double d);

    static float mix(float a, float b, float t);
    static double mix(double a, double b, double t);

    // Relative: min(|a|, |b|) >= |a - b| * 1e5 (float) or * 1e12 (double).
    // Zero equals only zero; NaN equals nothing.
    static bool equal(float a, float b);
    static bool equal(double a, double b);

    // -1, 1, or 0 (also for -0 and NaN).
    static int signum(double x);

    static float toDegrees(float radians);
    static float toRadians(float degrees);

    // Below both bounds answers lo, above both answers hi, else x. With
    // reversed bounds that means lo is the larger and hi the smaller; a value
    // between them and NaN come back unchanged.
    static int clamp(int x, int lo, int hi);
    static float clamp(float x, float lo, float hi);

    // 0 below 0, else 3x - 2x*sqrt(x); not clamped above 1.
    static float smoothStep(float x);
};
