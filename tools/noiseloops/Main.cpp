// Writes the six surface-noise loops of the playback model as C++ source.
//
//   qvn_noiseloops <file>           writes the tables to the file
//   qvn_noiseloops --check <file>   exits with 1 unless the file holds exactly what it would write
//
// Each loop is what a worn lacquer sounds like through a flat playback chain, sampled at
// 2000 values per second at 33 1/3 RPM, in 16-bit scale: pink hiss, a rumble around 12 Hz and
// a slow swell of the hiss with the rotation. Left and right share part of their noise, as the
// two walls of one groove do. Every loop is filtered as a circle, so its end joins its start.

#include "PinkFilter.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

namespace
{
constexpr double pi = 3.14159265358979323846;
constexpr double tableRate = 2000.0;
constexpr double revolutionSeconds = 1.8; // 33 1/3 RPM

struct Loop
{
    const char* name;
    int type; // the value of the pickup type
    const char* typeName; // its name in PickupType
    int channel; // 0 left, 1 right
    int count;
};

// The lengths the playback model expects, per type and wall.
constexpr Loop loops[] {
    { "hifiLeft", 2, "hifi", 0, 7195 },
    { "hifiRight", 2, "hifi", 1, 7199 },
    { "clubLeft", 3, "club", 0, 7613 },
    { "clubRight", 3, "club", 1, 7751 },
    { "midfiLeft", 4, "midfi", 0, 7191 },
    { "midfiRight", 4, "midfi", 1, 7117 },
};

// Per type: RMS in 16-bit units, rumble weight, swell depth, share of the noise common to both walls.
struct Character
{
    double rms, rumble, swell, common;
};

Character characterOf (int type)
{
    switch (type)
    {
        case 2:
            return { 1800.0, 0.35, 0.15, 0.6 };
        case 3:
            return { 3200.0, 0.55, 0.30, 0.5 };
        default:
            return { 2600.0, 0.45, 0.22, 0.55 };
    }
}

/** A generator of our own (xorshift), so the tables never depend on a library's random source. */
class Noise
{
public:
    explicit Noise (uint64_t seed)
        : state (seed * 0x9E3779B97F4A7C15ull + 1)
    {
    }

    /** Roughly normal: the sum of four uniforms, centred, unit variance. */
    double next()
    {
        double sum = 0.0;

        for (int i = 0; i < 4; ++i)
        {
            state ^= state << 13;
            state ^= state >> 7;
            state ^= state << 17;
            sum += (double) (state >> 11) * (1.0 / 9007199254740992.0);
        }

        return (sum - 2.0) * std::sqrt (3.0);
    }

private:
    uint64_t state;
};

/** A resonance around the arm's low-frequency mode. */
class Rumble
{
public:
    Rumble()
    {
        const double w = 2.0 * pi * 12.0 / tableRate;
        const double r = 0.985;
        a1 = 2.0 * r * std::cos (w);
        a2 = -r * r;
        gain = (1.0 - r) * 4.0;
    }

    double process (double x)
    {
        const double y = gain * x + a1 * y1 + a2 * y2;
        y2 = y1;
        y1 = y;
        return y;
    }

private:
    double a1 = 0.0, a2 = 0.0, gain = 1.0, y1 = 0.0, y2 = 0.0;
};

std::vector<double> rawLoop (int count, uint64_t seed, const std::vector<double>& common, const Character& character)
{
    Noise noise (seed);
    std::vector<double> white ((size_t) count);

    for (int i = 0; i < count; ++i)
        white[(size_t) i] = character.common * common[(size_t) i] + std::sqrt (1.0 - character.common * character.common) * noise.next();

    // Its weights keep their slope over the 1 kHz band of the tables.
    PinkFilter pink;
    Rumble rumble;
    std::vector<double> hiss ((size_t) count), low ((size_t) count);

    // The same noise three times round: the first laps settle the filters on the circle, the
    // last is kept.
    for (int lap = 0; lap < 3; ++lap)
    {
        for (int i = 0; i < count; ++i)
        {
            hiss[(size_t) i] = pink.process (white[(size_t) i]);
            low[(size_t) i] = rumble.process (white[(size_t) i]);
        }
    }

    std::vector<double> out ((size_t) count);

    for (int i = 0; i < count; ++i)
        out[(size_t) i] = hiss[(size_t) i] + character.rumble * low[(size_t) i];

    return out;
}

std::vector<int16_t> makeLoop (const Loop& loop)
{
    const auto character = characterOf (loop.type);

    // The common part is drawn once per type and repeated to the longer loop's length.
    Noise commonNoise ((uint64_t) loop.type * 1000u);
    std::vector<double> common (8000);
    for (auto& c : common)
        c = commonNoise.next();

    const auto values = rawLoop (loop.count, (uint64_t) loop.type * 10u + (uint64_t) loop.channel + 1u, common, character);

    double sumSquares = 0.0;
    for (auto v : values)
        sumSquares += v * v;

    const double scale = character.rms / std::sqrt (sumSquares / (double) values.size());
    std::vector<int16_t> table ((size_t) loop.count);

    for (int i = 0; i < loop.count; ++i)
    {
        // The swell follows the rotation and returns to its start at the loop's end.
        const double phase = 2.0 * pi * std::round (loop.count / (tableRate * revolutionSeconds)) * i / loop.count;
        const double swell = 1.0 + character.swell * std::sin (phase);
        const double v = std::round (values[(size_t) i] * scale * swell);
        table[(size_t) i] = (int16_t) std::fmax (-32767.0, std::fmin (32767.0, v));
    }

    return table;
}

std::string source()
{
    std::ostringstream out;
    out << "// The surface-noise loops of the playback model, written by tools/noiseloops.\n"
           "// Rewrite them with that tool rather than by hand: a test compares the two.\n\n"
           "#include \"dsp/pickup/NoiseLoopTables.h\"\n\n"
           "namespace\n{\n"
           "// clang-format off\n";

    for (const auto& loop : loops)
    {
        const auto table = makeLoop (loop);
        out << "const int16_t " << loop.name << "[" << loop.count << "] {\n";

        for (int i = 0; i < loop.count; i += 16)
        {
            out << "   ";

            for (int j = i; j < std::min (i + 16, loop.count); ++j)
                out << " " << table[(size_t) j] << ",";

            out << "\n";
        }

        out << "};\n\n";
    }

    out << "// clang-format on\n"
           "} // namespace\n\n"
           "NoiseLoopTable noiseLoopTable (PickupType type, int channel) noexcept\n{\n";

    for (const auto& loop : loops)
        out << "    if (type == PickupType::" << loop.typeName << " && channel == " << loop.channel << ")\n"
            << "        return { " << loop.name << ", " << loop.count << " };\n\n";

    out << "    return { nullptr, 0 };\n}\n";
    return out.str();
}
} // namespace

int main (int argc, char** argv)
{
    const bool check = argc == 3 && std::string (argv[1]) == "--check";

    if (! (argc == 2 || check))
    {
        std::cerr << "usage: qvn_noiseloops [--check] <file>\n";
        return 2;
    }

    const std::string path = argv[argc - 1];
    const auto text = source();

    if (check)
    {
        std::ifstream in (path, std::ios::binary);
        std::stringstream existing;
        existing << in.rdbuf();

        if (existing.str() == text)
            return 0;

        std::cerr << path << " differs from what qvn_noiseloops writes\n";
        return 1;
    }

    std::ofstream (path, std::ios::binary) << text;
    return 0;
}
