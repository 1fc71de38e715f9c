/*
 * Turns groove records and a few fixed dimensions into vertex and index arrays for the disc, its
 * label, the spindle, the room and the groove. The fixed shapes are assembled from fans and bands
 * around the z axis; the close-up groove is a chain of four-point cross-sections whose normals are
 * worked out once all positions exist; the disc model is one long spiral strip of point pairs.
 * Each builder clears its mesh first. The two record-driven builders leave an empty mesh for
 * unusable records and return false when the mesh would be too large or memory runs out.
 */
#include "MeshBuilder.h"

#include "processor/DiscDimensions.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <new>
#include <stdexcept>

namespace
{
constexpr double meshPi = 3.141592653589793;
constexpr double meshTwoPi = 2.0 * meshPi;

// Coordinates stay in double precision until they are stored in a vertex, since groove details of
// a few micrometres are worked out at radii of several centimetres.
struct Vec3
{
    double x = 0.0, y = 0.0, z = 0.0;

    Vec3 operator+ (const Vec3& o) const noexcept { return { x + o.x, y + o.y, z + o.z }; }
    Vec3 operator- (const Vec3& o) const noexcept { return { x - o.x, y - o.y, z - o.z }; }
    Vec3 operator* (double f) const noexcept { return { x * f, y * f, z * f }; }
    double length() const noexcept { return std::sqrt (x * x + y * y + z * z); }
};

constexpr Vec3 up { 0.0, 0.0, 1.0 };

Vec3 cross (const Vec3& a, const Vec3& b) noexcept
{
    return { a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x };
}

/** Unit length; a zero (or unusable) vector gives the disc's normal rather than NaN. */
Vec3 normalised (const Vec3& v) noexcept
{
    const auto length = v.length();
    return length > 0.0 && std::isfinite (length) ? v * (1.0 / length) : up;
}

Vec3 positionOf (const MeshVertex& v) noexcept { return { v.x, v.y, v.z }; }

MeshVertex meshVertex (const Vec3& p, const Vec3& n) noexcept
{
    return { (float) p.x, (float) p.y, (float) p.z, (float) n.x, (float) n.y, (float) n.z };
}

void setNormal (MeshVertex& v, const Vec3& n) noexcept
{
    v.nx = (float) n.x;
    v.ny = (float) n.y;
    v.nz = (float) n.z;
}

//==============================================================================
// The fixed meshes.

/** The outward radial unit of the fixed meshes. */
Vec3 radial (double angle) noexcept { return { std::sin (angle), -std::cos (angle), 0.0 }; }

// Angle 0 lies on the negative y axis and the angle grows counterclockwise seen from above. The
// groove sections and the disc model start on the positive y axis instead, half a turn away.
Vec3 fixedPoint (double radius, double angle, double z) noexcept
{
    return { radius * std::sin (angle), -radius * std::cos (angle), z };
}

/** The fixed meshes step round in single precision, as their segment angles are given. */
double segmentStep (int segments) noexcept { return (double) (float) (meshTwoPi / segments); }

using NormalAt = Vec3 (*) (double angle);

// The normal is a function of the angle alone, so one ring description can serve every segment,
// and two rings at the same place can still be shaded differently.
struct Ring
{
    double radius, z;
    NormalAt normal;
};

/** A fan from a centre vertex to a ring: vertex 0 the centre, then one vertex per segment. */
void appendFan (MeshBuffer<MeshVertex>& mesh, const Vec3& centre, const Ring& ring, int segments)
{
    // Indices are offset by the vertices already present, so a fan can be added to a mesh that has
    // other parts.
    const auto base = (std::uint32_t) mesh.vertices.size();
    const auto step = segmentStep (segments);
    mesh.vertices.push_back (meshVertex (centre, up));

    for (int j = 0; j < segments; ++j)
    {
        const auto angle = j * step;
        mesh.vertices.push_back (meshVertex (fixedPoint (ring.radius, angle, ring.z), ring.normal (angle)));
    }

    // The modulo closes the fan: with 15 segments the last triangle uses ring vertices 15 and (15
    // % 15) + 1 = 1.
    for (std::uint32_t i = 1; i <= (std::uint32_t) segments; ++i)
        mesh.indices.insert (mesh.indices.end(), { base, base + i, base + (i % (std::uint32_t) segments) + 1 });
}

/** A band between two rings, six vertices of its own per segment (two triangles). */
void appendBand (MeshBuffer<MeshVertex>& mesh, const Ring& first, const Ring& second, int segments)
{
    // The vertex order makes both triangles counterclockwise from above when the second ring is
    // the outer one. Callers therefore pass the rings from the axis outwards and down the side;
    // swapping them would turn the faces round.
    const auto step = segmentStep (segments);

    for (int j = 0; j < segments; ++j)
    {
        const auto a0 = j * step, a1 = (j + 1) * step;
        const auto base = (std::uint32_t) mesh.vertices.size();

        for (const auto& [ring, angle] : { std::pair { &second, a1 }, { &first, a0 }, { &second, a0 }, { &first, a1 }, { &first, a0 }, { &second, a1 } })
            mesh.vertices.push_back (meshVertex (fixedPoint (ring->radius, angle, ring->z), ring->normal (angle)));

        for (std::uint32_t k = 0; k < 6; ++k)
            mesh.indices.push_back (base + k);
    }
}

Vec3 upAt (double) noexcept { return up; }
Vec3 radialAt (double angle) noexcept { return radial (angle); }
// Leans towards the axis by one part in 18, about 3 degrees from vertical.
Vec3 inwardLipAt (double angle) noexcept { return normalised (radial (angle) * -1.0 + Vec3 { 0.0, 0.0, 18.0 }); }
Vec3 outwardEdgeAt (double angle) noexcept { return normalised (radial (angle) + up); }

//==============================================================================
// The groove strip.

double wrapUnit (double x) noexcept
{
    // fmod keeps the sign of its argument, so -0.25 stays -0.25 and needs the added turn to become
    // 0.75.
    const auto wrapped = std::fmod (x, 1.0);
    return wrapped < 0.0 ? wrapped + 1.0 : wrapped;
}

struct GrooveSample
{
    double a, b; // wall radii
    double phase; // revolutions, 0..1
};

bool isFinite (const GrooveRecord& r) noexcept
{
    return std::isfinite (r.innerWall) && std::isfinite (r.outerWall) && std::isfinite (r.phase);
}

/** The number of records after i over which both walls keep moving by the same amount per
    record as from i to i + 1: such a straight run is drawn as one cross-section.
*/
int straightRun (const GrooveRecord* records, int count, int i) noexcept
{
    constexpr double tolerance = 4e-8;
    constexpr int longestRun = 220;

    // Record 0 never starts a run, so the strip keeps a section of its own there. At least two
    // records must follow i, or there is no second step to compare with the first.
    if (i < 1 || i + 2 >= count)
        return 0;

    // Later steps are compared with this first one rather than with their neighbours, so a slow
    // bend cannot creep through as a chain of small differences.
    const auto dA = records[i + 1].innerWall - records[i].innerWall;
    const auto dB = records[i + 1].outerWall - records[i].outerWall;
    auto m = 0;

    for (;;)
    {
        const auto j = i + 2 + m;

        if (j >= count || m > longestRun)
            break;

        const auto continues = std::abs (dA - (records[j].innerWall - records[j - 1].innerWall)) <= tolerance
                               && std::abs (dB - (records[j].outerWall - records[j - 1].outerWall)) <= tolerance;

        if (! continues)
            break;

        m += m == 0 ? 2 : 1;
    }

    return m;
}

GrooveSample averageOf (const GrooveRecord* records, int first, int k) noexcept
{
    // Needs k of at least 1. Summing sines and cosines lets phases 0.98 and 0.04 average to 0.01;
    // a plain mean would give 0.51, on the far side of the disc.
    double a = 0.0, b = 0.0, s = 0.0, c = 0.0;

    for (int i = first; i < first + k; ++i)
    {
        a += records[i].innerWall;
        b += records[i].outerWall;
        const auto angle = meshTwoPi * records[i].phase;
        s += std::sin (angle);
        c += std::cos (angle);
    }

    // The phase wraps: its mean is taken round the circle.
    return { (double) (float) (a / k), (double) (float) (b / k), wrapUnit (std::atan2 (s / k, c / k) / meshTwoPi) };
}

void appendGrooveSection (MeshBuffer<MeshVertex>& mesh, const GrooveSample& sample)
{
    constexpr double bottomHalfWidth = 2.5e-6;

    // The sample's phase can be exactly 1 after rounding; fmod folds that back to angle 0.
    auto angle = std::fmod (meshTwoPi * (double) (float) sample.phase, meshTwoPi);

    if (angle < 0.0)
        angle += meshTwoPi;

    const auto sine = std::sin (angle), cosine = std::cos (angle);
    const Vec3 a { -sample.a * sine, sample.a * cosine, 0.0 };
    const Vec3 b { -sample.b * sine, sample.b * cosine, 0.0 };
    const auto middle = (a + b) * 0.5;
    const auto width = (a - b).length();

    // Walls at 45 degrees down to a flat bottom 5 um wide; a narrower groove has a narrower
    // bottom, and one of 2.5 um or less comes to a point.
    const auto rho = width >= 2.0 * bottomHalfWidth ? bottomHalfWidth : std::max (width - bottomHalfWidth, 0.0);
    // Dropping by as much as the wall moves inwards gives the 45 degree slope. A width of 60 um
    // has rho 2.5 and depth -27.5 um; 4 um has rho 1.5 and depth -0.5 um; 2 um has rho 0 and depth
    // -1 um.
    const auto depth = rho - width * 0.5;

    // Moves a wall's top point to the bottom edge on its own side. Walls that coincide have no
    // direction to move in, so the middle is used and nothing is divided by zero.
    const auto towards = [&] (const Vec3& wall)
    {
        const auto distance = (wall - middle).length();
        auto p = distance > 0.0 ? middle + (wall - middle) * (rho / distance) : middle;
        p.z = depth;
        return p;
    };

    // The order is a contract: the indices and computeStripNormals both take four vertices per
    // section, running from wall a across the bottom to wall b. The upward normals are
    // placeholders except at the two ends of the strip.
    for (const auto& p : { a, towards (a), towards (b), b })
        mesh.vertices.push_back (meshVertex (p, up));
}

/** The face vector (unnormalised) of one wall's quad between two sections. */
Vec3 faceVector (const Vec3& p0, const Vec3& p1, const Vec3& p2) noexcept
{
    const auto same = [] (const Vec3& a, const Vec3& b)
    { return a.x == b.x && a.y == b.y && a.z == b.z; };

    if (same (p0, p1) || same (p0, p2) || same (p1, p2))
        return up;

    // The length is twice the triangle's area, so larger faces weigh more when neighbours are
    // summed. The unit vector returned above for coinciding points far outweighs faces only
    // micrometres across.
    return cross (p1 - p0, p2 - p0);
}

void computeStripNormals (std::vector<MeshVertex>& v)
{
    // A face reads the section after its own, so the loop must stop before the last section. Only
    // normals are written and only positions read, which allows the work to be done in place.
    const auto sections = (int) v.size() / 4;

    const auto faceA = [&] (int s)
    {
        const auto top = positionOf (v[(size_t) (4 * s)]);
        return faceVector (top, positionOf (v[(size_t) (4 * s + 1)]), positionOf (v[(size_t) (4 * s + 4)]));
    };

    const auto faceB = [&] (int s)
    {
        const auto bottom = positionOf (v[(size_t) (4 * s + 2)]);
        return faceVector (bottom, positionOf (v[(size_t) (4 * s + 3)]), positionOf (v[(size_t) (4 * s + 6)]));
    };

    // Each inner section takes the sum of the faces on either side of it (the first face
    // counts as the disc's normal); the first and last sections keep the disc's normal.
    auto previousA = up, previousB = up;

    for (int s = 1; s < sections - 1; ++s)
    {
        const auto currentA = faceA (s), currentB = faceB (s);
        const auto nA = normalised (previousA + currentA);
        const auto nB = normalised (previousB + currentB);
        const auto base = (size_t) (4 * s);
        setNormal (v[base], nA);
        // The bottom's two vertices lean six to one towards their own wall, which keeps the
        // shading turning gradually across the narrow floor.
        setNormal (v[base + 1], normalised (nA * 6.0 + nB));
        setNormal (v[base + 2], normalised (nB * 6.0 + nA));
        setNormal (v[base + 3], nB);
        previousA = currentA;
        previousB = currentB;
    }
}

//==============================================================================
// The disc model.

struct DiscModelDiameters
{
    double lockGroove, leadIn; // millimetres
};

constexpr std::array<DiscModelDiameters, 3> discModelDiameters { { { 91.0, 172.8 }, { 100.0, 249.9 }, { 100.0, 297.7 } } };

const DiscModelDiameters& modelDiametersFor (int discSize) noexcept
{
    // Out-of-range sizes take the nearest entry: -1 reads the first and 7 the last.
    return discModelDiameters[(size_t) std::clamp (discSize, 0, 2)];
}

// Half the width of the plain lead-in and lead-out groove; it matches the width of 7e-5 stored in
// their vertices.
constexpr double pairHalfWidth = 3.5e-5;
constexpr double leadInPitch = 0.0012; // metres per revolution
constexpr double leadOutPitch = 0.0064;
constexpr int lockGrooveRecords = 360;
// At 2^26 pairs the strip has 2^27 vertices and about 805 million indices, which still fit the int
// that holds a mesh's index count.
constexpr int mostGroovePairs = 1 << 26;

CoarseVertex coarseVertex (double radius, double angle, float e, float w, float v, float l) noexcept
{
    return { (float) (-radius * std::sin (angle)), (float) (radius * std::cos (angle)), 0.0f, e, w, v, l };
}

// The inner point goes first in each pair. The strip's triangles are formed from consecutive
// vertices, so this alternation must hold through lead-in, records and lead-out.
void appendPair (std::vector<CoarseVertex>& vertices, double inner, double outer, double angle, float e, float w, float v, float l)
{
    vertices.push_back (coarseVertex (inner, angle, e, w, v, l));
    vertices.push_back (coarseVertex (outer, angle, e, w, v, l));
}

bool isFinite (const CoarseRecord& r) noexcept
{
    return std::isfinite (r.centreRadius) && std::isfinite (r.innerExcursion) && std::isfinite (r.outerExcursion)
           && std::isfinite (r.width) && std::isfinite (r.velocity) && std::isfinite (r.land);
}
} // namespace

//==============================================================================
void MeshBuilder::buildBox (MeshBuffer<MeshVertex>& mesh)
{
    constexpr double h = 0.5;
    const Vec3 corners[6][4] = {
        { { h, h, h }, { -h, h, h }, { -h, -h, h }, { h, -h, h } }, // +z
        { { h, h, h }, { h, -h, h }, { h, -h, -h }, { h, h, -h } }, // +x
        { { h, h, h }, { h, h, -h }, { -h, h, -h }, { -h, h, h } }, // +y
        { { -h, h, h }, { -h, h, -h }, { -h, -h, -h }, { -h, -h, h } }, // -x
        { { -h, -h, -h }, { h, -h, -h }, { h, -h, h }, { -h, -h, h } }, // -y
        { { h, -h, -h }, { -h, -h, -h }, { -h, h, -h }, { h, h, -h } }, // -z
    };

    mesh.clear();

    for (const auto& face : corners)
    {
        // Each face gets four vertices of its own, because a corner shared by three faces could
        // hold only one normal.
        const auto a = (std::uint32_t) mesh.vertices.size();

        for (const auto& corner : face)
            mesh.vertices.push_back (meshVertex (corner, up));

        // Wound to be seen from inside the room.
        mesh.indices.insert (mesh.indices.end(), { a + 2, a + 1, a, a, a + 3, a + 2 });
    }

    // The normals follow from the winding, so they point into the room. The two triangles of a
    // face write the same value to the vertices they share.
    for (size_t t = 0; t + 2 < mesh.indices.size(); t += 3)
    {
        const auto p0 = positionOf (mesh.vertices[mesh.indices[t]]);
        const auto normal = normalised (faceVector (p0, positionOf (mesh.vertices[mesh.indices[t + 1]]), positionOf (mesh.vertices[mesh.indices[t + 2]])));

        for (size_t k = 0; k < 3; ++k)
            setNormal (mesh.vertices[mesh.indices[t + k]], normal);
    }
}

void MeshBuilder::buildSpindle (MeshBuffer<MeshVertex>& mesh)
{
    constexpr int segments = 15;
    constexpr double tipHeight = 0.0143, shoulderHeight = 0.0136, coneFootHeight = 0.01;
    constexpr double shoulderRadius = 0.0014287501, radius = 0.003571875;

    mesh.clear();
    // From the top down: a shallow cap, the cone that widens to the full radius, then the straight
    // shaft to z = 0.
    appendFan (mesh, { 0.0, 0.0, tipHeight }, { shoulderRadius, shoulderHeight, outwardEdgeAt }, segments);
    appendBand (mesh, { shoulderRadius, shoulderHeight, radialAt }, { radius, coneFootHeight, radialAt }, segments);
    appendBand (mesh, { radius, coneFootHeight, radialAt }, { radius, 0.0, radialAt }, segments);
}

void MeshBuilder::buildDiscBody (MeshBuffer<MeshVertex>& mesh, float discRadiusMetres)
{
    // The radius must exceed the 2.3 mm between the rim and the first ring, or the inner rings get
    // negative radii. A radius of 0.15 puts the edge of the flat top at 0.1477.
    constexpr int segments = 179;
    const auto d = (double) discRadiusMetres;

    // The profile from the flat top out over the raised lip to the rim's edge.
    const Ring r1 { d - 0.0023, 0.0, upAt }, r2 { d - 0.0019, 0.0, inwardLipAt };
    const Ring r3 { d - 0.0005, 0.0001, inwardLipAt }, r4 { d - 0.0002, -0.00018, outwardEdgeAt };
    // The last band drops straight down at the full radius; there is no underside.
    const Ring r5 { d, -0.0004, outwardEdgeAt }, r6 { d, -0.0006, radialAt };

    mesh.clear();
    appendFan (mesh, {}, r1, segments);
    appendBand (mesh, r1, r2, segments);
    appendBand (mesh, r2, r3, segments);
    appendBand (mesh, r3, r4, segments);
    appendBand (mesh, r4, r5, segments);
    appendBand (mesh, r5, r6, segments);
}

void MeshBuilder::buildLabel (MeshBuffer<TexturedVertex>& mesh, float labelRadiusMetres)
{
    constexpr int segments = 100;
    const auto labelRadius = (double) labelRadiusMetres;
    // The edge is drawn 0.5 mm short while the texture is still scaled by the full radius. At a
    // radius of 0.05 the rim is at 0.0495, so u runs from 0.005 to 0.995 and stays within the
    // image.
    const auto rho = labelRadius - 0.0005;
    const auto step = segmentStep (segments);

    mesh.clear();
    mesh.vertices.push_back ({ 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.5f, 0.5f });

    for (int i = 0; i < segments; ++i)
    {
        const auto p = fixedPoint (rho, i * step, 0.0);
        const auto u = labelRadius > 0.0 ? 0.5 + p.x * 0.5 / labelRadius : 0.5;
        const auto v = labelRadius > 0.0 ? 0.5 + p.y * 0.5 / labelRadius : 0.5;
        mesh.vertices.push_back ({ (float) p.x, (float) p.y, 0.0f, 0.0f, 0.0f, 1.0f, (float) u, (float) v });
    }

    for (std::uint32_t i = 1; i <= (std::uint32_t) segments; ++i)
        mesh.indices.insert (mesh.indices.end(), { 0u, i, (i % (std::uint32_t) segments) + 1 });
}

float MeshBuilder::labelRadiusForDiameter (float discDiameterMillimetres) noexcept
{
    // The limit itself belongs to the smaller label: 250 gives 0.045 and 300 gives 0.05.
    return discDiameterMillimetres > 250.0f ? 0.05f : 0.045f;
}

//==============================================================================
int MeshBuilder::grooveStepFor (int count, int step) noexcept
{
    // Division rounded up, so one record over the maximum already gives a step of 2. The sum is
    // formed in 64 bits because it could overflow an int for very large counts.
    const auto smallest = count > maxGrooveSections ? (int) (((std::int64_t) count + maxGrooveSections - 1) / maxGrooveSections) : 1;
    return std::max ({ 1, step, smallest });
}

// True with an empty mesh means there is nothing to draw; false means that memory ran out. A
// single non-finite record empties the whole mesh, since its values would spread into neighbouring
// sections and normals.
bool MeshBuilder::buildGroove (MeshBuffer<MeshVertex>& mesh, const GrooveRecord* records, int count, int step)
{
    mesh.clear();

    if (records == nullptr || count < 2 || ! std::all_of (records, records + count, [] (const GrooveRecord& r)
                                                          { return isFinite (r); }))
        return true;

    const auto n = count;
    const auto s = grooveStepFor (n, step);

    try
    {
        // A section every step records, and one for each end; towards the end the steps
        // shrink (to two records), which adds up to half a step of sections, and a straight
        // run that reaches the end up to another 110.
        const auto sections = (size_t) (n / s) + (size_t) (s / 2) + 128;
        // Each pass of the loop consumes at least one record, so n sections is a hard upper bound.
        // A section needs 4 vertices and, towards the next one, 3 quads of 6 indices, hence 18.
        mesh.vertices.reserve (std::min ((size_t) n, sections) * 4);
        mesh.indices.reserve (std::min ((size_t) n, sections) * 18);

        for (int i = 0; i < n - 1;)
        {
            // The clamps keep k between 1 and the records left before the last one, so the loop
            // keeps moving forward and averageOf is not asked for zero records.
            auto k = s > 1 && (i == 0 || i == n - 2) ? 1 : s;
            k = std::max (1, std::min (k, n - i - 1));

            if (i + 1 + k == n && k > 1)
                --k;

            const auto m = straightRun (records, n, i);
            GrooveSample sample;

            if (m > k)
            {
                // A run is replaced by its last consumed record, read at i - 1 after the advance.
                // The minimum keeps the jump within the records: with 100 left and a run of 98, it
                // moves on by only 2.
                i += std::min (m, n - m - i);
                const auto& r = records[i - 1];
                sample = { r.innerWall, r.outerWall, wrapUnit (r.phase) };
            }
            else
            {
                // This shortens the steps near the end. With s = 8 and ten records left, the steps
                // are 2, 2, 2, 2 and 1, which brings i to n - 1 and ends the loop.
                k = std::min (k, n - k - i);
                sample = averageOf (records, i, k);
                i += k;
            }

            appendGrooveSection (mesh, sample);
        }

        const auto vertexCount = (std::uint32_t) mesh.vertices.size();

        // Joins each section to the next, and so stops one section early. Two sections, 8
        // vertices, give 18 indices; a single section gives none.
        for (std::uint32_t q = 0; q + 4 < vertexCount; q += 4)
            for (std::uint32_t w = 0; w < 3; ++w)
                mesh.indices.insert (mesh.indices.end(), { q + w, q + w + 1, q + w + 4, q + w + 1, q + w + 5, q + w + 4 });

        // Has to wait for the complete strip, because a section's normals depend on the position
        // of the section after it.
        computeStripNormals (mesh.vertices);
        return true;
    }
    catch (const std::bad_alloc&)
    {
    }
    catch (const std::length_error&)
    {
    }

    // Whatever was built before the failure is dropped, so the caller is left with an empty mesh
    // instead of half a strip, and the memory is returned.
    mesh.freeMemory();
    return false;
}

//==============================================================================
double MeshBuilder::lockGrooveDiameterMm (int discSize) noexcept { return modelDiametersFor (discSize).lockGroove; }

double MeshBuilder::leadInDiameterMm (int discSize) noexcept { return modelDiametersFor (discSize).leadIn; }

bool MeshBuilder::buildCoarse (MeshBuffer<CoarseVertex>& mesh, const CoarseRecord* records, int count, double recordsPerRevolution, int discSize)
{
    mesh.clear();

    const auto spr = recordsPerRevolution;

    if (records == nullptr || count <= 0 || ! (std::isfinite (spr) && spr > 0.0)
        || ! std::all_of (records, records + count, [] (const CoarseRecord& r)
                          { return isFinite (r); }))
        return true;

    // The tables hold diameters in millimetres; 0.0005 halves and converts in one step, so 297.7
    // becomes a radius of 0.14885 m.
    const auto leadInRadius = leadInDiameterMm (discSize) * 0.0005;
    const auto lockRadius = lockGrooveDiameterMm (discSize) * 0.0005;
    const auto stopRadius = DiscDimensions::innerDiameterMetres (discSize) * 0.5;

    // Records inside the programme's inner diameter are not drawn.
    auto taken = 0;

    // Stops at the first record inside the limit, so records that come back out later are left out
    // too and the spiral stays in one piece.
    while (taken < count && records[taken].centreRadius >= stopRadius)
        ++taken;

    if (taken == 0)
        return true;

    const auto first = records[0].centreRadius;
    const auto last = records[taken - 1].centreRadius;
    // Radius change per record. At 1000 records per revolution this is 1.2 um, so a first record
    // at 0.1465 needs 0.00235 / 0.0000012 = 1958.3, rounded up to 1959 pairs, to reach a lead-in
    // radius of 0.14885.
    const auto inPitch = leadInPitch / spr;
    const auto outPitch = leadOutPitch / spr;
    const auto hasLeadOut = lockRadius <= last;

    // The lead-in winds out from the first record to the lead-in diameter, the pair that
    // reaches it included; the lead-out winds in to the lock groove, circles there, and ends
    // with the pair that falls inside it.
    const auto leadInCount = first + inPitch < leadInRadius ? std::ceil ((leadInRadius - first) / inPitch) : 0.0;
    // Must agree with the lead-out loop below. If the distance is 2.5 pitches, the loop adds 3
    // pairs down to the lock groove, 360 held on it and 1 to finish: 364, which is 2 + 2 + 360.
    const auto leadOutCount = hasLeadOut ? std::floor ((last - lockRadius) / outPitch) + 2.0 + lockGrooveRecords : 0.0;

    // Far more turns than any disc has: the memory for them is not asked for.
    if (leadInCount + leadOutCount > (double) mostGroovePairs)
        return false;

    // Converted only after the limit check, because a double too large for an int has no defined
    // conversion.
    const auto leadInPairs = (int) leadInCount;
    const auto leadOutPairs = (int) leadOutCount;

    try
    {
        const auto pairs = (size_t) leadInPairs + (size_t) taken + (size_t) leadOutPairs;
        mesh.vertices.reserve (2 * pairs);
        // 2p vertices allow 2p - 3 steps of the index loop, each adding 6 indices; three pairs
        // need 18. The test avoids an unsigned wrap for a single pair, where 2 - 3 would become a
        // huge size.
        mesh.indices.reserve (pairs > 2 ? 6 * (2 * pairs - 3) : 0);

        // Outermost first: the mesh starts where the stylus would.
        for (int j = -leadInPairs; j <= -1; ++j)
        {
            // j is negative, so the radius starts at its largest and shrinks to one pitch outside
            // the first record. The angles are negative too and run on into angle 0 at record 0.
            const auto rho = first - j * inPitch;
            appendPair (mesh.vertices, rho - pairHalfWidth, rho + pairHalfWidth, meshTwoPi * j / spr, 0.0f, 7e-5f, 0.0f, 1e-4f);
        }

        for (int u = 0; u < taken; ++u)
        {
            const auto& r = records[u];
            // The stored excursion is the larger of the two walls' absolute values, while the
            // positions use each wall's own signed excursion.
            appendPair (mesh.vertices,
                        r.centreRadius + r.innerExcursion - r.width / 2.0,
                        r.centreRadius + r.outerExcursion + r.width / 2.0,
                        meshTwoPi * u / spr,
                        (float) std::max (std::abs (r.innerExcursion), std::abs (r.outerExcursion)),
                        (float) r.width,
                        (float) r.velocity,
                        (float) r.land);
        }

        if (hasLeadOut)
        {
            auto held = 0;

            for (int v = taken;; ++v)
            {
                // v carries on from the last record, so the angle continues without a jump. It
                // also counts on while the radius is held, so once the 360 held pairs are used up,
                // rho falls below the lock groove and that pair ends the loop.
                auto rho = last - (v - taken) * outPitch;

                if (rho < lockRadius && held < lockGrooveRecords)
                {
                    rho = lockRadius;
                    ++held;
                }

                appendPair (mesh.vertices, rho - pairHalfWidth, rho + pairHalfWidth, meshTwoPi * v / spr, 1e-6f, 7e-5f, 0.0f, 1e-4f);

                if (rho < lockRadius)
                    break;
            }
        }

        // Every triangle in both windings: culling keeps whichever faces the camera.
        const auto vertexCount = (std::uint32_t) mesh.vertices.size();

        // The second triangle of step t has the same corners as the first triangle of step t + 1,
        // in the opposite order. With fewer than four vertices the loop adds nothing.
        for (std::uint32_t t = 0; t + 3 < vertexCount; ++t)
            mesh.indices.insert (mesh.indices.end(), { t, t + 1, t + 2, t + 1, t + 3, t + 2 });

        return true;
    }
    catch (const std::bad_alloc&)
    {
    }
    catch (const std::length_error&)
    {
    }

    mesh.freeMemory();
    return false;
}
