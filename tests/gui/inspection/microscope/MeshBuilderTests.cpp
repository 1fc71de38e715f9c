/*
 * Checks the meshes that MeshBuilder makes, in three groups: the fixed parts (box, spindle, disc
 * body, label), the close-up groove, and the coarse disc model with its lead-in, lead-out and lock
 * groove. Helpers synthesise groove or coarse records from simple formulas, a builder fills a
 * MeshBuffer from them, and further helpers read the flat vertex array back as sections of four or
 * pairs of two, to be held against the records. Since the read-back goes by position in the array,
 * the vertex order is part of what is tested. Lengths are in metres unless a name says mm.
 */
#include <gtest/gtest.h>

#include "gui/inspection/microscope/MeshBuilder.h"

#include <juce_opengl/juce_opengl.h>

#include <cmath>
#include <functional>
#include <limits>
#include <random>

namespace
{
constexpr double twoPi = 6.283185307179586;

// Distance from the disc's axis, for any vertex type with x and y. It is worked out in double so
// that the narrow tolerances below measure the mesh's rounding and not this function's.
template <typename Vertex>
double radiusOf (const Vertex& v)
{
    return std::hypot ((double) v.x, (double) v.y);
}

// Passes an empty mesh, so a test that expects content has to check the sizes as well.
template <typename Vertex>
::testing::AssertionResult isWellFormed (const MeshBuffer<Vertex>& mesh)
{
    if (mesh.indices.size() % 3 != 0)
        return ::testing::AssertionFailure() << mesh.indices.size() << " indices are not whole triangles";

    for (const auto index : mesh.indices)
        if (index >= mesh.vertices.size())
            return ::testing::AssertionFailure() << "index " << index << " of " << mesh.vertices.size() << " vertices";

    for (const auto& v : mesh.vertices)
    {
        // Reads the vertex as a plain array of floats. This holds as long as a vertex type has
        // nothing but float members; an integer or double member would be read as float bits.
        const auto* floats = reinterpret_cast<const float*> (&v);

        for (size_t k = 0; k < sizeof (Vertex) / sizeof (float); ++k)
            if (! std::isfinite (floats[k]))
                return ::testing::AssertionFailure() << "a vertex holds " << floats[k];
    }

    return ::testing::AssertionSuccess();
}

::testing::AssertionResult hasUnitNormals (const MeshBuffer<MeshVertex>& mesh)
{
    for (const auto& v : mesh.vertices)
        if (std::abs (std::sqrt (v.nx * v.nx + v.ny * v.ny + v.nz * v.nz) - 1.0f) > 1e-5f)
            return ::testing::AssertionFailure() << "normal (" << v.nx << ", " << v.ny << ", " << v.nz << ")";

    return ::testing::AssertionSuccess();
}

//==============================================================================
/** Walls drawn on a circle of the given radius, the phase stepping on by `turn` a record. */
std::vector<GrooveRecord> grooveOf (int count, std::function<double (int)> innerWall, double width = 6e-5, double turn = 1e-4)
{
    // The phase starts a quarter turn in and wraps into 0 to 1. At the default turn of 1e-4 a
    // revolution takes 10000 records, so the wrap comes about 7500 records in and short grooves
    // never reach it.
    std::vector<GrooveRecord> records ((size_t) count);

    for (int i = 0; i < count; ++i)
    {
        const auto a = innerWall (i);
        records[(size_t) i] = { a, a + width, std::fmod (0.25 + turn * i, 1.0), a + width / 2.0 };
    }

    return records;
}

/** A modulated groove with a zigzag on it, so that no three records lie on a straight run. */
std::vector<GrooveRecord> wavyGroove (int count)
{
    return grooveOf (count, [] (int i)
                     { return 0.1 + 1e-5 * std::sin (i * 0.3) + 1e-6 * (i % 2); });
}

struct Section
{
    // Pointers into the mesh's vertex array, in order across the groove from the inner wall to the
    // outer. They dangle once the mesh is rebuilt or resized, so a section is to be taken anew
    // after each build.
    const MeshVertex *topA, *bottomA, *bottomB, *topB;
};

// Section s owns vertices 4s to 4s + 3, so section 500 starts at vertex 2000. The caller keeps s
// below sectionCount; nothing is checked here.
Section sectionOf (const MeshBuffer<MeshVertex>& mesh, int s)
{
    const auto* v = &mesh.vertices[(size_t) (4 * s)];
    return { v, v + 1, v + 2, v + 3 };
}

int sectionCount (const MeshBuffer<MeshVertex>& mesh) { return (int) mesh.vertices.size() / 4; }

/** The record that a section's wall tops lie on, to single precision. */
::testing::AssertionResult liesOn (const Section& section, const GrooveRecord& record)
{
    // Phase 0 points along +y and grows counter-clockwise, so 0.25 lies on -x. Rounding the phase
    // to float shifts a point at radius 0.1 by at most about 2e-8, well inside the 2e-7 allowed
    // below. The tops must have z exactly 0, the plane of the disc's surface.
    const auto angle = twoPi * (double) (float) record.phase;
    const auto expect = [&] (const MeshVertex& v, double radius)
    { return std::abs (v.x - (float) (-radius * std::sin (angle))) < 2e-7f && std::abs (v.y - (float) (radius * std::cos (angle))) < 2e-7f && v.z == 0.0f; };

    if (expect (*section.topA, record.innerWall) && expect (*section.topB, record.outerWall))
        return ::testing::AssertionSuccess();

    return ::testing::AssertionFailure() << "wall A at (" << section.topA->x << ", " << section.topA->y << "), the record's inner wall at radius " << record.innerWall;
}

//==============================================================================
/** Coarse records winding in from a radius at a fixed pitch per revolution. */
std::vector<CoarseRecord> coarseSpiral (double firstRadius, double pitchPerRevolution, double recordsPerRevolution, int count)
{
    // The values are centre radius, lowest and highest excursion, width, velocity and land. The
    // velocity rises by 1e-4 a record while the others but the radius stay constant, so a vertex's
    // velocity tells which record it came from.
    std::vector<CoarseRecord> records ((size_t) count);

    for (int u = 0; u < count; ++u)
        records[(size_t) u] = { firstRadius - u * pitchPerRevolution / recordsPerRevolution, -1e-5, 2e-5, 7e-5, 0.1 + u * 1e-4, 1.5e-5 };

    return records;
}

// Mean radius of a pair's inner and outer edge. It equals the groove's centre where the excursion
// is the same on both sides; for a coarseSpiral record it lies 5 um further out, as the edges are
// at -45 and +55 um.
double pairCentre (const MeshBuffer<CoarseVertex>& mesh, size_t pair)
{
    return (radiusOf (mesh.vertices[2 * pair]) + radiusOf (mesh.vertices[2 * pair + 1])) / 2.0;
}

// A 12-inch disc at 33 1/3 RPM with disc-model data: 351 records a revolution.
constexpr int twelveInch = 2;
constexpr double perRevolution = 60.0 / (100.0 / 3.0) * 195.0;
// Diameters in mm times 0.0005 give radii in metres, halving and converting in one step: 297.7 mm
// becomes 0.14885, 100 mm becomes 0.05 and 106.4 mm becomes 0.0532.
constexpr double leadInRadius = 297.7 * 0.0005, lockRadius = 100.0 * 0.0005, programmeEnd = 106.4 * 0.0005;
} // namespace

//==============================================================================
TEST (MeshBuilder, FixedMeshesHaveTheirSizesAndAreWellFormed)
{
    struct Case
    {
        const char* name;
        // A std::function lets builders that take just a mesh share the table with the disc body,
        // whose radius is bound by a lambda.
        std::function<void (MeshBuffer<MeshVertex>&)> build;
        size_t vertices, indices;
    };

    // The box has six faces of four vertices and two triangles: 24 vertices and 36 indices.
    // Vertices are not shared between faces, since each face needs its own normal.
    const Case cases[] = {
        { "box", MeshBuilder::buildBox, 24, 36 },
        { "spindle", MeshBuilder::buildSpindle, 196, 225 },
        { "disc body", [] (auto& mesh)
          { MeshBuilder::buildDiscBody (mesh, 0.15f); },
          5550,
          5907 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        MeshBuffer<MeshVertex> mesh;
        mesh.vertices.resize (3); // whatever a buffer held before is replaced
        c.build (mesh);
        EXPECT_EQ (mesh.vertices.size(), c.vertices);
        EXPECT_EQ (mesh.indices.size(), c.indices);
        EXPECT_TRUE (isWellFormed (mesh));
        EXPECT_TRUE (hasUnitNormals (mesh));
    }

    // The label has a vertex type with texture coordinates, so it cannot go in the table above.
    // Its sizes are one centre vertex with 100 on the rim, and 100 triangles of three indices.
    MeshBuffer<TexturedVertex> label;
    MeshBuilder::buildLabel (label, 0.05f);
    EXPECT_EQ (label.vertices.size(), 101u);
    EXPECT_EQ (label.indices.size(), 300u);
    EXPECT_TRUE (isWellFormed (label));
}

TEST (MeshBuilder, BoxIsSeenFromInside)
{
    MeshBuffer<MeshVertex> box;
    MeshBuilder::buildBox (box);

    // The +z face comes first and faces down into the room.
    for (size_t i = 0; i < 4; ++i)
    {
        EXPECT_EQ (box.vertices[i].z, 0.5f);
        EXPECT_EQ (box.vertices[i].nz, -1.0f);
        EXPECT_EQ (box.vertices[i].nx, 0.0f);
    }

    // Every face's normal points inwards, and each triangle winds counter-clockwise as seen
    // from the room's centre.
    for (size_t t = 0; t < box.indices.size(); t += 3)
    {
        const auto& p0 = box.vertices[box.indices[t]];
        const auto& p1 = box.vertices[box.indices[t + 1]];
        const auto& p2 = box.vertices[box.indices[t + 2]];
        // For JUCE vectors ^ is the cross product and * the dot product. The cross product of two
        // edges points to the side from which the triangle winds counter-clockwise, so a positive
        // dot product with the direction to the centre means that it faces the room.
        const juce::Vector3D<float> e1 (p1.x - p0.x, p1.y - p0.y, p1.z - p0.z), e2 (p2.x - p0.x, p2.y - p0.y, p2.z - p0.z);
        // The box is centred on the origin, so a corner's negated position points at the room's
        // centre. On the +z face that gives z = -0.5, and with the normal's z of -1 a dot product
        // of 0.5.
        const juce::Vector3D<float> towardsCentre (-p0.x, -p0.y, -p0.z);
        EXPECT_GT (juce::Vector3D<float> (p0.nx, p0.ny, p0.nz) * towardsCentre, 0.0f) << "triangle " << t / 3;
        EXPECT_GT ((e1 ^ e2) * towardsCentre, 0.0f) << "triangle " << t / 3;
    }
}

TEST (MeshBuilder, LabelSpansItsRadiusByDiscSize)
{
    struct Case
    {
        // The disc's diameter is in millimetres but the label's radius in metres: a 300 mm disc
        // has a 0.05 m label.
        float discDiameterMm, labelRadius;
    };

    const Case cases[] = { { 175.0f, 0.045f }, { 250.0f, 0.045f }, { 300.0f, 0.05f } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.discDiameterMm);
        const auto radius = MeshBuilder::labelRadiusForDiameter (c.discDiameterMm);
        EXPECT_EQ (radius, c.labelRadius);

        MeshBuffer<TexturedVertex> label;
        MeshBuilder::buildLabel (label, radius);
        const auto& centre = label.vertices[0];
        EXPECT_EQ (centre.u, 0.5f);
        EXPECT_EQ (centre.v, 0.5f);

        // The rim lies half a millimetre inside the label's radius; the image spans the radius.
        for (size_t i = 1; i < label.vertices.size(); ++i)
        {
            const auto& v = label.vertices[i];
            EXPECT_NEAR (radiusOf (v), radius - 0.0005, 1e-7);
            // The texture's centre is (0.5, 0.5) and the full label radius maps to 0.5. For a 0.05
            // label the rim at 0.0495 therefore lies 0.495 from the centre, just within the image.
            EXPECT_NEAR (std::hypot (v.u - 0.5, v.v - 0.5), 0.5 * (radius - 0.0005) / radius, 1e-6);
            EXPECT_EQ (v.nz, 1.0f);
        }

        // The first rim vertex lies straight down (angle 0): the bottom of the image.
        EXPECT_NEAR (label.vertices[1].y, -(radius - 0.0005f), 1e-7f);
        // With a 0.05 label this is 0.5 - 0.495 = 0.005, so v grows upwards from the bottom of the
        // image, as y does.
        EXPECT_NEAR (label.vertices[1].v, 0.5f - 0.5f * (radius - 0.0005f) / radius, 1e-6f);
    }
}

TEST (MeshBuilder, DiscBodyAndSpindleProfiles)
{
    MeshBuffer<MeshVertex> disc;
    MeshBuilder::buildDiscBody (disc, 0.15f);
    // All three start from 0, the height of the disc's surface, so lowest cannot come out above it
    // nor highest below it.
    auto outermost = 0.0, lowest = 0.0, highest = 0.0;

    for (const auto& v : disc.vertices)
    {
        outermost = std::max (outermost, radiusOf (v));
        lowest = std::min (lowest, (double) v.z);
        highest = std::max (highest, (double) v.z);

        // Everything faces up or out: nothing of the body turns its light side down.
        EXPECT_GE (v.nz * 1.0 + (v.nx * v.x + v.ny * v.y) / std::max (radiusOf (v), 1e-9), 0.0);
    }

    EXPECT_NEAR (outermost, 0.15, 1e-7);
    EXPECT_NEAR (lowest, -0.0006, 1e-9);
    EXPECT_NEAR (highest, 0.0001, 1e-9); // the raised lip
    EXPECT_NEAR (radiusOf (disc.vertices[1]), 0.15 - 0.0023, 1e-7);

    MeshBuffer<MeshVertex> spindle;
    MeshBuilder::buildSpindle (spindle);
    EXPECT_NEAR (spindle.vertices[0].z, 0.0143f, 1e-7f);
    auto widest = 0.0;

    for (const auto& v : spindle.vertices)
        widest = std::max (widest, radiusOf (v));

    EXPECT_NEAR (widest, 0.003571875, 1e-8);
}

//==============================================================================
TEST (GrooveMesh, EdgeCasesGiveAnEmptyOrSmallMesh)
{
    const auto nan = std::numeric_limits<double>::quiet_NaN();
    const auto inf = std::numeric_limits<double>::infinity();
    // Kept outside the table because the two-record case compares its one section with the first
    // of these records.
    const auto two = wavyGroove (2);

    struct Case
    {
        const char* name;
        std::vector<GrooveRecord> records;
        int step;
        size_t vertices;
    };

    // One value that is not finite empties the whole mesh, wherever it stands. The bad values sit
    // in the first, a middle and the last record; the last counts too, although the strip ends at
    // the record before it.
    const Case cases[] = {
        { "no records", {}, 1, 0 },
        { "one record", wavyGroove (1), 1, 0 },
        { "two records take the first alone", two, 5, 4 },
        { "a NaN wall", [&]
          { auto r = wavyGroove (50); r[20].innerWall = nan; return r; }(),
          1,
          0 },
        { "an infinite wall", [&]
          { auto r = wavyGroove (50); r[49].outerWall = -inf; return r; }(),
          1,
          0 },
        { "an infinite phase", [&]
          { auto r = wavyGroove (50); r[0].phase = inf; return r; }(),
          1,
          0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        MeshBuffer<MeshVertex> mesh;
        // Stale contents make sure that an early return still clears both arrays.
        mesh.vertices.resize (8);
        mesh.indices.resize (6);
        // An empty mesh is a valid result and returns true, so callers cannot take the return
        // value as a sign that there is something to draw.
        EXPECT_TRUE (MeshBuilder::buildGroove (mesh, c.records.data(), (int) c.records.size(), c.step));
        EXPECT_EQ (mesh.vertices.size(), c.vertices);
        EXPECT_TRUE (mesh.indices.empty());

        // Two records give a single section, and a strip needs two sections before it has faces:
        // hence four vertices and no indices.
        if (c.vertices == 4)
        {
            EXPECT_TRUE (liesOn (sectionOf (mesh, 0), two[0]));
        }
    }

    MeshBuffer<MeshVertex> mesh;
    // A null pointer with a positive count has to be caught before the first record is read.
    EXPECT_TRUE (MeshBuilder::buildGroove (mesh, nullptr, 10, 1));
    EXPECT_TRUE (mesh.vertices.empty());
}

TEST (GrooveMesh, CrossSectionHasFortyFiveDegreeWallsAndANarrowingBottom)
{
    struct Case
    {
        double width, bottomWidth, depth;
    };

    // In um, the depth is half of what the width exceeds the bottom by: (60 - 5) / 2 = 27.5. Below
    // a width of 5 the bottom loses two for each one the width loses, so 4 leaves 3 and a depth of
    // 0.5, and 2.5 leaves 0 and a depth of 1.25. Narrower still, the section is a plain V.
    const Case cases[] = {
        { 60e-6, 5e-6, -27.5e-6 },
        { 5e-6, 5e-6, 0.0 }, // from here down the bottom narrows
        { 4e-6, 3e-6, -0.5e-6 },
        { 2.5e-6, 0.0, -1.25e-6 }, // the bottom points meet in the middle
        { 1e-6, 0.0, -0.5e-6 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.width);
        const auto records = grooveOf (
            3, [] (int)
            { return 0.1; },
            c.width);
        MeshBuffer<MeshVertex> mesh;
        ASSERT_TRUE (MeshBuilder::buildGroove (mesh, records.data(), 3, 1));
        // The last record gets no section, so three records give two. The assertion also stops the
        // test before it reads a section that is not there.
        ASSERT_EQ (sectionCount (mesh), 2);

        const auto s = sectionOf (mesh, 0);
        const auto bottom = std::hypot (s.bottomA->x - s.bottomB->x, s.bottomA->y - s.bottomB->y);
        // Floats near 0.1 are about 7.5e-9 apart, so the tolerance of 2e-8 allows a few rounding
        // steps and little more.
        EXPECT_NEAR (bottom, c.bottomWidth, 2e-8);
        EXPECT_NEAR (s.bottomA->z, c.depth, 2e-8);
        EXPECT_EQ (s.bottomA->z, s.bottomB->z);

        // The bottom lies between the walls, centred.
        EXPECT_NEAR ((s.bottomA->x + s.bottomB->x) / 2.0, (s.topA->x + s.topB->x) / 2.0, 1e-8);
        EXPECT_NEAR ((s.bottomA->y + s.bottomB->y) / 2.0, (s.topA->y + s.topB->y) / 2.0, 1e-8);
    }
}

TEST (GrooveMesh, StraightRunsAreDrawnByTheirLastRecord)
{
    // Walls moving out by the same 0.1 um every record: one long straight run. Its records are
    // kept one every 221 records; towards the end the runs shorten.
    const auto records = grooveOf (1000, [] (int i)
                                   { return 0.1 + i * 1e-7; });
    MeshBuffer<MeshVertex> mesh;
    ASSERT_TRUE (MeshBuilder::buildGroove (mesh, records.data(), (int) records.size(), 1));

    // The exact records kept, with gaps of 221, 221, 221, 115 and 2. The other 110 sections cover
    // records 781 to 998, about every second one. Any change to how a run is judged straight, or
    // how far it may reach, moves these numbers.
    const int firstKept[] = { 0, 221, 442, 663, 778, 780 };

    for (size_t s = 0; s < std::size (firstKept); ++s)
        EXPECT_TRUE (liesOn (sectionOf (mesh, (int) s), records[(size_t) firstKept[s]])) << "section " << s;

    EXPECT_EQ (sectionCount (mesh), 116);
    EXPECT_TRUE (liesOn (sectionOf (mesh, 115), records[998]));

    // A modulated groove keeps every record but the last.
    const auto wavy = wavyGroove (1000);
    ASSERT_TRUE (MeshBuilder::buildGroove (mesh, wavy.data(), (int) wavy.size(), 1));
    // With no straight runs to merge, section s is record s, and 1000 records give 999 sections.
    EXPECT_EQ (sectionCount (mesh), 999);
    EXPECT_TRUE (liesOn (sectionOf (mesh, 500), wavy[500]));
}

TEST (GrooveMesh, WallNormalsFaceIntoTheGrooveAndUp)
{
    // A steady groove turning counter-clockwise: wall A (inside) faces outwards, wall B
    // inwards, both upwards; the bottom mostly up.
    const auto records = grooveOf (40, [] (int)
                                   { return 0.1; });
    MeshBuffer<MeshVertex> mesh;
    ASSERT_TRUE (MeshBuilder::buildGroove (mesh, records.data(), (int) records.size(), 1));
    ASSERT_TRUE (hasUnitNormals (mesh));

    // The part of the normal along the outward radius: positive faces away from the spindle,
    // negative towards it. A 45 degree wall has sqrt (0.5), about 0.707, both here and in nz.
    const auto radialPart = [] (const MeshVertex& v)
    { return (v.nx * v.x + v.ny * v.y) / radiusOf (v); };

    // Leaves out the first two sections and the last; the very first and last have a different
    // normal, checked further down.
    for (int s = 2; s < sectionCount (mesh) - 1; ++s)
    {
        SCOPED_TRACE (s);
        const auto section = sectionOf (mesh, s);
        EXPECT_NEAR (radialPart (*section.topA), std::sqrt (0.5), 1e-3);
        EXPECT_NEAR (section.topA->nz, std::sqrt (0.5), 1e-3);
        EXPECT_NEAR (radialPart (*section.topB), -std::sqrt (0.5), 1e-3);
        // The bottom leans a seventh of the way to the far wall: (5 out, 7 up) / sqrt (74).
        EXPECT_NEAR (section.bottomA->nz, 7.0 / std::sqrt (74.0), 1e-3);
        EXPECT_NEAR (radialPart (*section.bottomA), 5.0 / std::sqrt (74.0), 1e-3);
        EXPECT_NEAR (radialPart (*section.bottomB), -5.0 / std::sqrt (74.0), 1e-3);
    }

    // The ends keep the disc's normal.
    for (const auto s : { 0, sectionCount (mesh) - 1 })
        EXPECT_EQ (sectionOf (mesh, s).topA->nz, 1.0f);

    // A groove that stands still has no faces to take normals from: they stay the disc's.
    const auto still = grooveOf (
        10, [] (int)
        { return 0.1; },
        6e-5,
        0.0);
    // With a turn of 0 every record lies at the same place and the faces have no area. Normalising
    // a zero vector would give NaN, which isWellFormed would catch.
    ASSERT_TRUE (MeshBuilder::buildGroove (mesh, still.data(), (int) still.size(), 1));
    EXPECT_TRUE (isWellFormed (mesh));

    for (const auto& v : mesh.vertices)
        EXPECT_EQ (v.nz, 1.0f);
}

TEST (GrooveMesh, RandomRecordsGiveAWellFormedStripFromEndToEnd)
{
    // A fixed seed repeats the same trials on each run, so a failure can be reproduced from its
    // trial's count and step.
    std::mt19937 random (43);
    std::uniform_real_distribution<double> unit (0.0, 1.0);

    for (int trial = 0; trial < 200; ++trial)
    {
        // Gives 2 to 2001 records and steps of 1 to 7. Two is the least that yields a section, and
        // the check on the last but one record below relies on it.
        const auto count = 2 + (int) (unit (random) * 2000.0);
        const auto step = 1 + (int) (unit (random) * 7.0);
        SCOPED_TRACE (juce::String (count) + " records, step " + juce::String (step));

        // Walls anywhere on a disc, crossing now and then, the phase in any wrap.
        std::vector<GrooveRecord> records ((size_t) count);

        for (auto& r : records)
        {
            const auto centre = 0.05 + 0.1 * unit (random);
            // The inner wall lies up to 0.1 mm inside the centre, the outer from 0.01 mm inside to
            // 0.09 mm outside, so now and then the outer wall falls within the inner. The phase
            // runs from -3 to 3. Braced values are evaluated left to right, which keeps the order
            // of the random draws fixed.
            r = { centre - 1e-4 * unit (random), centre + 1e-4 * (unit (random) - 0.1), 6.0 * unit (random) - 3.0, centre };
        }

        MeshBuffer<MeshVertex> mesh;
        ASSERT_TRUE (MeshBuilder::buildGroove (mesh, records.data(), count, step));
        ASSERT_TRUE (isWellFormed (mesh));
        ASSERT_TRUE (hasUnitNormals (mesh));

        const auto sections = sectionCount (mesh);
        ASSERT_EQ (mesh.vertices.size(), (size_t) sections * 4);
        ASSERT_GE (sections, 1);
        // Neighbouring sections are joined by three quads (wall A, bottom, wall B) of two
        // triangles each: 3 x 6 = 18 indices.
        EXPECT_EQ (mesh.indices.size(), (size_t) (sections - 1) * 18);
        // An upper bound, since straight runs may drop sections: the count divided by the step,
        // rounded up, with some room for the ends. Ten records at step 3 may give at most 4 + 1 +
        // 2 = 7.
        EXPECT_LE (sections, (count + step - 1) / step + step / 2 + 2);

        // The strip starts at the first record and ends at the last but one.
        auto first = records.front(), lastShown = records[(size_t) count - 2];
        // fmod keeps the sign of its argument, so 3 is added first to reach the range 0 to 1: -2.7
        // becomes 0.3. Without this, liesOn would round a larger phase to float and lose
        // precision.
        first.phase = std::fmod (first.phase + 3.0, 1.0);
        lastShown.phase = std::fmod (lastShown.phase + 3.0, 1.0);
        EXPECT_TRUE (liesOn (sectionOf (mesh, 0), first));
        EXPECT_TRUE (liesOn (sectionOf (mesh, sections - 1), lastShown));
    }
}

TEST (GrooveMesh, ALongCaptureIsCappedAtAMillionSections)
{
    struct Case
    {
        int count, step, expected;
    };

    // The step is the larger of the one asked for and the count over 2^20 rounded up, and at least
    // 1: one record beyond 2^20 already doubles it. The largest int has to give 2048, so rounding
    // up by adding to the count first would overflow an int. Zero and negative steps become 1, as
    // a loop could not advance by them.
    const Case steps[] = {
        { 1 << 20, 1, 1 },
        { (1 << 20) + 1, 1, 2 },
        { 3 << 20, 1, 3 },
        { 3 << 20, 5, 5 }, // a coarser detail keeps its step
        { std::numeric_limits<int>::max(), 1, 2048 },
        { 100, 0, 1 },
        { 100, -4, 1 },
    };

    for (const auto& c : steps)
        EXPECT_EQ (MeshBuilder::grooveStepFor (c.count, c.step), c.expected) << c.count << ", " << c.step;

    // 3 x 2^20 records (17.8 s of Precise capture) at the finest detail.
    const auto records = wavyGroove (3 << 20);
    MeshBuffer<MeshVertex> mesh;
    // These records need a step of 3, which leaves 2^20 sections. The wavy groove has no straight
    // runs, so the cap alone thins it out.
    ASSERT_TRUE (MeshBuilder::buildGroove (mesh, records.data(), (int) records.size(), 1));
    EXPECT_EQ (sectionCount (mesh), MeshBuilder::maxGrooveSections + 2); // and one for each end
    // Bounds the memory held, not the vertices used: a vector left to grow by doubling could end
    // with nearly twice the room it needs.
    EXPECT_LE (mesh.vertices.capacity(), (size_t) (MeshBuilder::maxGrooveSections + 256) * 4);
    EXPECT_TRUE (liesOn (sectionOf (mesh, sectionCount (mesh) - 1), records[records.size() - 2]));
}

//==============================================================================
TEST (DiscModelMesh, LeadInRecordsLeadOutAndLockGroove)
{
    // 0.2 mm a revolution from 140 mm in, three revolutions and a half.
    const auto records = coarseSpiral (0.14, 0.0002, perRevolution, 1200);
    MeshBuffer<CoarseVertex> mesh;
    ASSERT_TRUE (MeshBuilder::buildCoarse (mesh, records.data(), (int) records.size(), perRevolution, twelveInch));
    ASSERT_TRUE (isWellFormed (mesh));

    const auto inPitch = 0.0012 / perRevolution;
    // The lead-in winds at 1.2 mm a revolution, about 3.42 um a record. From 0.14885 to 0.14 that
    // is 2588.6 steps, rounded up to 2589 so that the first pair reaches the lead-in diameter.
    const auto leadIn = (size_t) std::ceil ((leadInRadius - 0.14) / inPitch);
    const auto last = records.back().centreRadius;
    // The last record is at about 0.13932, from where 4898 whole steps at 6.4 mm a revolution stay
    // outside the lock groove; the one added counts the pair before the first step. The total is
    // then 2589 + 1200 + 4899 + 360 + 1 = 9049 pairs.
    const auto leadOut = (size_t) std::floor ((last - lockRadius) / (0.0064 / perRevolution)) + 1;
    const auto pairs = mesh.vertices.size() / 2;
    ASSERT_EQ (pairs, leadIn + records.size() + leadOut + 360 + 1);

    // The mesh starts at the lead-in diameter, the pair that reaches it included.
    EXPECT_GE (pairCentre (mesh, 0), leadInRadius - 1e-7);
    EXPECT_LT (pairCentre (mesh, 1), leadInRadius);
    EXPECT_EQ (mesh.vertices[0].width, 7e-5f);
    // The records have a land of 1.5e-5, so this value shows that the lead-in carries its own.
    EXPECT_EQ (mesh.vertices[0].land, 1e-4f);

    // Each record: the groove's edges, its angle, and its values.
    for (const auto u : { 0, 500, 1199 })
    {
        const auto& r = records[(size_t) u];
        const auto& inner = mesh.vertices[2 * (leadIn + (size_t) u)];
        const auto& outer = mesh.vertices[2 * (leadIn + (size_t) u) + 1];
        // Each edge is the centre plus the excursion on its side and half the 70 um width: -10 -
        // 35 = -45 um inside, 20 + 35 = 55 um outside.
        EXPECT_NEAR (radiusOf (inner), r.centreRadius - 1e-5 - 3.5e-5, 3e-8);
        EXPECT_NEAR (radiusOf (outer), r.centreRadius + 2e-5 + 3.5e-5, 3e-8);
        // Angle 0 belongs to the first record and not to the start of the mesh, so the lead-in's
        // angles run backwards from it.
        const auto angle = twoPi * u / perRevolution;
        EXPECT_NEAR (inner.x, -radiusOf (inner) * std::sin (angle), 1e-7);
        EXPECT_NEAR (inner.y, radiusOf (inner) * std::cos (angle), 1e-7);
        // One value stands for both excursions, -1e-5 and 2e-5: here the outward one, which is
        // also the larger in size.
        EXPECT_EQ (inner.excursion, 2e-5f);
        EXPECT_EQ (inner.velocity, (float) r.velocity);
        EXPECT_EQ (outer.land, 1.5e-5f);
    }

    // The lead-out winds in at 6.4 mm a revolution to the lock groove, circles there for 360
    // records, and one more pair falls inside it.
    const auto lockStart = leadIn + records.size() + leadOut;
    EXPECT_GE (pairCentre (mesh, lockStart - 1), lockRadius - 1e-8);
    EXPECT_NEAR (pairCentre (mesh, lockStart), lockRadius, 1e-8);
    EXPECT_NEAR (pairCentre (mesh, lockStart + 359), lockRadius, 1e-8);
    EXPECT_LT (pairCentre (mesh, pairs - 1), lockRadius);
    EXPECT_EQ (mesh.vertices.back().excursion, 1e-6f);

    // Every quad in both windings: each even step counter-clockwise seen from above.
    EXPECT_EQ (mesh.indices.size(), 6 * (mesh.vertices.size() - 3));

    // Twice the triangle's area, positive when it winds counter-clockwise seen from +z. The
    // differences are taken in double, as the edges are tiny next to the coordinates.
    const auto signedArea = [&] (size_t firstIndex)
    {
        const auto& a = mesh.vertices[mesh.indices[firstIndex]];
        const auto& b = mesh.vertices[mesh.indices[firstIndex + 1]];
        const auto& c = mesh.vertices[mesh.indices[firstIndex + 2]];
        return ((double) b.x - a.x) * ((double) c.y - a.y) - ((double) b.y - a.y) * ((double) c.x - a.x);
    };

    // One place each in the lead-in, the records and the lock groove. All three are even, which
    // matters because the parity of a step sets its winding: step t at 6t is counter-clockwise and
    // step t + 1 at 6t + 6 clockwise.
    for (const auto t : { (size_t) 0, 2 * leadIn + 10, 2 * lockStart })
    {
        EXPECT_GT (signedArea (6 * t), 0.0) << t;
        EXPECT_GT (signedArea (6 * t + 3), 0.0) << t;
        EXPECT_LT (signedArea (6 * t + 6), 0.0) << t;
        EXPECT_LT (signedArea (6 * t + 9), 0.0) << t;
    }
}

TEST (DiscModelMesh, EdgeCases)
{
    const auto inPitch = 0.0012 / perRevolution;

    struct Case
    {
        const char* name;
        std::vector<CoarseRecord> records;
        double perRevolution;
        size_t leadInPairs, recordPairs;
        bool empty;
    };

    // The NaN is in the land, which has no part in the geometry, to show that every value of a
    // record is checked and not just its radius.
    const auto withNaN = []
    {
        auto r = coarseSpiral (0.14, 0.0002, perRevolution, 100);
        r[50].land = std::numeric_limits<double>::quiet_NaN();
        return r;
    }();

    // The number of lead-in pairs comes from the distance to the first record, so an infinite
    // radius would ask for infinitely many pairs unless it is turned away first.
    const auto fromMinusInfinity = []
    {
        auto r = coarseSpiral (0.14, 0.0002, perRevolution, 10);
        r[0].centreRadius = -std::numeric_limits<double>::infinity();
        return r;
    }();

    const auto crossingTheEnd = coarseSpiral (programmeEnd + 0.0001, 0.0002, perRevolution, 600);
    // The radii fall steadily, so this count is the length of the part that is taken. Starting 0.1
    // mm outside the end at 0.2 mm a revolution, the spiral crosses it after 175.5 records and 176
    // are taken.
    const auto takenOfCrossing = (size_t) std::count_if (crossingTheEnd.begin(), crossingTheEnd.end(), [] (const CoarseRecord& r)
                                                         { return r.centreRadius >= programmeEnd; });

    // In the first case the lead-in is half a step away. Rounding up would give one pair, but
    // within a single step none is added and the mesh starts at the first record.
    const Case cases[] = {
        { "within a lead-in pitch of the lead-in", coarseSpiral (leadInRadius - 0.5 * inPitch, 0.0002, perRevolution, 10), perRevolution, 0, 10, false },
        { "records cut at the programme's end", crossingTheEnd, perRevolution, (size_t) std::ceil ((leadInRadius - crossingTheEnd[0].centreRadius) / inPitch), takenOfCrossing, false },
        { "no records", {}, perRevolution, 0, 0, true },
        { "the first record inside the programme's end", coarseSpiral (programmeEnd - 0.001, 0.0002, perRevolution, 10), perRevolution, 0, 0, true },
        { "a NaN value", withNaN, perRevolution, 0, 0, true },
        { "a radius of minus infinity", fromMinusInfinity, perRevolution, 0, 0, true },
        { "no records a revolution", coarseSpiral (0.14, 0.0002, perRevolution, 10), 0.0, 0, 0, true },
        { "NaN records a revolution", coarseSpiral (0.14, 0.0002, perRevolution, 10), std::numeric_limits<double>::quiet_NaN(), 0, 0, true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        MeshBuffer<CoarseVertex> mesh;
        ASSERT_TRUE (MeshBuilder::buildCoarse (mesh, c.records.data(), (int) c.records.size(), c.perRevolution, twelveInch));

        if (c.empty)
        {
            EXPECT_TRUE (mesh.vertices.empty());
            EXPECT_TRUE (mesh.indices.empty());
            // Has to come before records[0] is read, since one of the empty cases has no records
            // at all.
            continue;
        }

        ASSERT_TRUE (isWellFormed (mesh));
        const auto& firstRecord = c.records[0];
        const auto& atFirst = mesh.vertices[2 * c.leadInPairs];
        EXPECT_NEAR (radiusOf (atFirst), firstRecord.centreRadius - 4.5e-5, 3e-8);
        EXPECT_EQ (atFirst.velocity, (float) firstRecord.velocity);

        // The last record taken is followed by the lead-out.
        const auto& afterLast = mesh.vertices[2 * (c.leadInPairs + c.recordPairs)];
        // An excursion of 1e-6 marks the lead-out, as the records have 2e-5. Together with the
        // velocity of the vertex just before it, this pins the cut to the exact record.
        EXPECT_EQ (afterLast.excursion, 1e-6f);
        EXPECT_EQ (mesh.vertices[2 * (c.leadInPairs + c.recordPairs) - 1].velocity, (float) c.records[c.recordPairs - 1].velocity);
    }
}
