// A CMYK output profile from measured print data: a Yule-Nielsen modified
// Neugebauer model (16 primaries, per-ink tone value curves) fitted to the
// measurements gives CMYK -> Lab; Lab -> CMYK inverts that model with a
// medium grey-component replacement.
#include "icc_writer.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <fstream>
#include <map>
#include <sstream>
#include <vector>

namespace {

using Vec3 = std::array<double, 3>;
using Cmyk = std::array<double, 4>;

constexpr double kYuleNielsen = 2.0;
constexpr int kAToBGrid = 11;
constexpr int kBToAGrid = 17;

struct Sample {
    Cmyk cmyk; // 0..1
    Vec3 xyz;
};

bool readTi3(const std::string& path, std::vector<Sample>* samples, std::string* error)
{
    std::ifstream in(path);
    if (!in) {
        *error = "cannot open " + path;
        return false;
    }
    std::vector<std::string> fields;
    std::string line;
    bool inFormat = false;
    bool inData = false;
    std::map<std::string, int> column;
    while (std::getline(in, line)) {
        std::istringstream words(line);
        std::string first;
        words >> first;
        if (first == "BEGIN_DATA_FORMAT") { inFormat = true; continue; }
        if (first == "END_DATA_FORMAT") { inFormat = false; continue; }
        if (first == "BEGIN_DATA") { inData = true; continue; }
        if (first == "END_DATA") break;
        if (inFormat) {
            for (std::string w = first; !w.empty(); w.clear(), words >> w)
                column[w] = int(column.size());
        } else if (inData && !first.empty()) {
            std::vector<double> v;
            std::istringstream all(line);
            std::string w;
            all >> w; // sample id
            for (double d; all >> d;)
                v.push_back(d);
            auto at = [&](const char* name) { return v.at(size_t(column.at(name) - 1)); };
            Sample s;
            s.cmyk = {at("CMYK_C") / 100, at("CMYK_M") / 100, at("CMYK_Y") / 100, at("CMYK_K") / 100};
            s.xyz = {at("XYZ_X"), at("XYZ_Y"), at("XYZ_Z")};
            samples->push_back(s);
        }
    }
    if (samples->size() < 16) {
        *error = "too few samples in " + path;
        return false;
    }
    return true;
}

class PrintModel {
public:
    bool fit(const std::vector<Sample>& samples, std::string* error)
    {
        for (int j = 0; j < 16; ++j) {
            const Cmyk corner{double(j & 1), double((j >> 1) & 1), double((j >> 2) & 1), double((j >> 3) & 1)};
            const Sample* s = find(samples, corner);
            if (!s) {
                *error = "a solid overprint is missing from the data";
                return false;
            }
            m_primaries[j] = root(s->xyz);
        }
        for (int ink = 0; ink < 4; ++ink)
            fitCurve(samples, ink);
        m_paper = find(samples, {0, 0, 0, 0})->xyz;
        return true;
    }

    // Lab relative to the paper (D50), for device values 0..1.
    cmsCIELab lab(const Cmyk& cmyk) const
    {
        Cmyk a;
        for (int i = 0; i < 4; ++i)
            a[i] = effective(i, std::clamp(cmyk[i], 0.0, 1.0));
        Vec3 sum{0, 0, 0};
        for (int j = 0; j < 16; ++j) {
            double w = 1;
            for (int i = 0; i < 4; ++i)
                w *= (j >> i) & 1 ? a[i] : 1 - a[i];
            for (int k = 0; k < 3; ++k)
                sum[k] += w * m_primaries[j][k];
        }
        const cmsCIEXYZ* d50 = cmsD50_XYZ();
        const double ref[3] = {d50->X, d50->Y, d50->Z};
        cmsCIEXYZ xyz;
        double* out[3] = {&xyz.X, &xyz.Y, &xyz.Z};
        for (int k = 0; k < 3; ++k)
            *out[k] = std::pow(sum[k], kYuleNielsen) / m_paper[k] * ref[k];
        cmsCIELab lab;
        cmsXYZ2Lab(d50, &lab, &xyz);
        return lab;
    }

private:
    static Vec3 root(const Vec3& v)
    {
        return {std::pow(v[0], 1 / kYuleNielsen), std::pow(v[1], 1 / kYuleNielsen), std::pow(v[2], 1 / kYuleNielsen)};
    }

    static const Sample* find(const std::vector<Sample>& samples, const Cmyk& cmyk)
    {
        for (const Sample& s : samples) {
            if (s.cmyk == cmyk)
                return &s;
        }
        return nullptr;
    }

    // Effective coverage of one ink alone, by least squares over X, Y, Z.
    void fitCurve(const std::vector<Sample>& samples, int ink)
    {
        const Vec3 white = m_primaries[0];
        const Vec3 solid = m_primaries[1 << ink];
        std::map<double, std::pair<double, int>> sums;
        for (const Sample& s : samples) {
            bool alone = true;
            for (int i = 0; i < 4; ++i)
                alone = alone && (i == ink || s.cmyk[i] == 0);
            if (!alone)
                continue;
            const Vec3 m = root(s.xyz);
            double num = 0;
            double den = 0;
            for (int k = 0; k < 3; ++k) {
                num += (white[k] - m[k]) * (white[k] - solid[k]);
                den += (white[k] - solid[k]) * (white[k] - solid[k]);
            }
            auto& acc = sums[s.cmyk[ink]];
            acc.first += den > 0 ? num / den : s.cmyk[ink];
            acc.second += 1;
        }
        auto& curve = m_curves[ink];
        double last = 0;
        for (const auto& [nominal, acc] : sums) {
            last = std::clamp(std::max(last, acc.first / acc.second), 0.0, 1.0);
            curve.push_back({nominal, last});
        }
        curve.front() = {0, 0};
        curve.back() = {1, 1};
    }

    double effective(int ink, double v) const
    {
        const auto& c = m_curves[ink];
        auto hi = std::lower_bound(c.begin(), c.end(), v, [](const auto& p, double x) { return p.first < x; });
        if (hi == c.begin())
            return hi->second;
        if (hi == c.end())
            return c.back().second;
        const auto lo = hi - 1;
        return lo->second + (hi->second - lo->second) * (v - lo->first) / (hi->first - lo->first);
    }

    std::array<Vec3, 16> m_primaries{};
    std::array<std::vector<std::pair<double, double>>, 4> m_curves;
    Vec3 m_paper{};
};

double distance2(const cmsCIELab& a, const cmsCIELab& b)
{
    return (a.L - b.L) * (a.L - b.L) + (a.a - b.a) * (a.a - b.a) + (a.b - b.b) * (a.b - b.b);
}

// Lab -> CMYK by damped Gauss-Newton over C, M, Y with K held.
class Inverter {
public:
    explicit Inverter(const PrintModel& model) : m_model(model) {}

    Cmyk solve(const cmsCIELab& target) const
    {
        Cmyk noBlack = refine(target, nearest(target, 0.0), 0.0);
        const double grey = std::min({noBlack[0], noBlack[1], noBlack[2]});
        const double black = std::clamp((grey - 0.15) / 0.85, 0.0, 1.0);
        if (black <= 0)
            return noBlack;
        return refine(target, nearest(target, black), black);
    }

private:
    Cmyk nearest(const cmsCIELab& target, double black) const
    {
        constexpr int n = 9;
        Cmyk best{0, 0, 0, black};
        double bestD = 1e300;
        for (int c = 0; c < n; ++c)
            for (int m = 0; m < n; ++m)
                for (int y = 0; y < n; ++y) {
                    const Cmyk v{c / double(n - 1), m / double(n - 1), y / double(n - 1), black};
                    const double d = distance2(m_model.lab(v), target);
                    if (d < bestD) {
                        bestD = d;
                        best = v;
                    }
                }
        return best;
    }

    Cmyk refine(const cmsCIELab& target, Cmyk x, double black) const
    {
        x[3] = black;
        double lambda = 1e-3;
        double err = distance2(m_model.lab(x), target);
        for (int iter = 0; iter < 40 && err > 1e-6; ++iter) {
            const cmsCIELab at = m_model.lab(x);
            const double r[3] = {target.L - at.L, target.a - at.a, target.b - at.b};
            double J[3][3];
            for (int i = 0; i < 3; ++i) {
                Cmyk xh = x;
                const double h = x[i] > 0.5 ? -1e-4 : 1e-4;
                xh[i] += h;
                const cmsCIELab lh = m_model.lab(xh);
                J[0][i] = (lh.L - at.L) / h;
                J[1][i] = (lh.a - at.a) / h;
                J[2][i] = (lh.b - at.b) / h;
            }
            double A[3][3];
            double g[3];
            for (int i = 0; i < 3; ++i) {
                g[i] = 0;
                for (int k = 0; k < 3; ++k)
                    g[i] += J[k][i] * r[k];
                for (int j = 0; j < 3; ++j) {
                    A[i][j] = 0;
                    for (int k = 0; k < 3; ++k)
                        A[i][j] += J[k][i] * J[k][j];
                }
                A[i][i] *= 1 + lambda;
                A[i][i] += 1e-9;
            }
            double step[3];
            if (!solve3(A, g, step))
                break;
            Cmyk next = x;
            for (int i = 0; i < 3; ++i)
                next[i] = std::clamp(x[i] + step[i], 0.0, 1.0);
            const double nextErr = distance2(m_model.lab(next), target);
            if (nextErr < err) {
                x = next;
                err = nextErr;
                lambda = std::max(lambda / 3, 1e-6);
            } else {
                lambda *= 8;
                if (lambda > 1e6)
                    break;
            }
        }
        return x;
    }

    static bool solve3(double A[3][3], const double b[3], double x[3])
    {
        const double det = A[0][0] * (A[1][1] * A[2][2] - A[1][2] * A[2][1])
            - A[0][1] * (A[1][0] * A[2][2] - A[1][2] * A[2][0]) + A[0][2] * (A[1][0] * A[2][1] - A[1][1] * A[2][0]);
        if (std::abs(det) < 1e-18)
            return false;
        for (int c = 0; c < 3; ++c) {
            double M[3][3];
            for (int i = 0; i < 3; ++i)
                for (int j = 0; j < 3; ++j)
                    M[i][j] = j == c ? b[i] : A[i][j];
            x[c] = (M[0][0] * (M[1][1] * M[2][2] - M[1][2] * M[2][1]) - M[0][1] * (M[1][0] * M[2][2] - M[1][2] * M[2][0])
                    + M[0][2] * (M[1][0] * M[2][1] - M[1][1] * M[2][0])) / det;
        }
        return true;
    }

    const PrintModel& m_model;
};

int sampleAToB(const cmsUInt16Number in[], cmsUInt16Number out[], void* cargo)
{
    const auto* model = static_cast<const PrintModel*>(cargo);
    const Cmyk cmyk{in[0] / 65535.0, in[1] / 65535.0, in[2] / 65535.0, in[3] / 65535.0};
    const cmsCIELab lab = model->lab(cmyk);
    cmsFloat2LabEncoded(out, &lab);
    return 1;
}

int sampleBToA(const cmsUInt16Number in[], cmsUInt16Number out[], void* cargo)
{
    const auto* inverter = static_cast<const Inverter*>(cargo);
    cmsCIELab lab;
    cmsLabEncoded2Float(&lab, in);
    const Cmyk cmyk = inverter->solve(lab);
    for (int i = 0; i < 4; ++i)
        out[i] = cmsUInt16Number(std::lround(cmyk[i] * 65535.0));
    return 1;
}

bool writeLut(cmsHPROFILE profile, cmsTagSignature tag, int grid, int in, int out, cmsSAMPLER16 sampler, void* cargo)
{
    cmsPipeline* lut = cmsPipelineAlloc(nullptr, cmsUInt32Number(in), cmsUInt32Number(out));
    cmsStage* clut = cmsStageAllocCLut16bit(nullptr, cmsUInt32Number(grid), cmsUInt32Number(in), cmsUInt32Number(out), nullptr);
    // lutAtoBType and lutBtoAType keep a table between identity curves.
    const bool ok = lut && clut && cmsStageSampleCLut16bit(clut, sampler, cargo, 0)
        && cmsPipelineInsertStage(lut, cmsAT_END, cmsStageAllocToneCurves(nullptr, cmsUInt32Number(in), nullptr))
        && cmsPipelineInsertStage(lut, cmsAT_END, clut)
        && cmsPipelineInsertStage(lut, cmsAT_END, cmsStageAllocToneCurves(nullptr, cmsUInt32Number(out), nullptr))
        && cmsWriteTag(profile, tag, lut);
    if (lut)
        cmsPipelineFree(lut);
    return ok;
}

} // namespace

cmsHPROFILE buildCmykProfile(const std::string& ti3Path, std::string* error)
{
    std::vector<Sample> samples;
    if (!readTi3(ti3Path, &samples, error))
        return nullptr;
    PrintModel model;
    if (!model.fit(samples, error))
        return nullptr;
    const Inverter inverter(model);

    cmsHPROFILE profile = cmsCreateProfilePlaceholder(nullptr);
    cmsSetProfileVersion(profile, 4.3);
    cmsSetDeviceClass(profile, cmsSigOutputClass);
    cmsSetColorSpace(profile, cmsSigCmykData);
    cmsSetPCS(profile, cmsSigLabData);
    cmsSetHeaderRenderingIntent(profile, INTENT_RELATIVE_COLORIMETRIC);
    setProfileTexts(profile, "Coated offset CMYK (FOGRA39 characterisation)",
                    "Built from the FOGRA39L characterisation data of Fogra, www.fogra.org");
    cmsWriteTag(profile, cmsSigMediaWhitePointTag, cmsD50_XYZ());
    if (!writeLut(profile, cmsSigAToB0Tag, kAToBGrid, 4, 3, sampleAToB, &model)
        || !writeLut(profile, cmsSigBToA0Tag, kBToAGrid, 3, 4, sampleBToA, const_cast<Inverter*>(&inverter))) {
        *error = "cannot build the colour tables";
        cmsCloseProfile(profile);
        return nullptr;
    }
    return profile;
}
