#pragma once

#include "CoarseRecord.h"
#include "MeshBuffer.h"
#include "processor/InspectionRecords.h"

/** Builds the microscope's six meshes into CPU buffers: the four fixed ones (room box, spindle,
    disc body, label), the groove strip from captured groove records, and the disc model from
    a side's coarse records. No GL here: the caller publishes the buffer to its GlMesh.

    Metres; the disc lies in z = 0 with z towards the viewer. The fixed meshes put radius r at
    angle a at (r sin a, -r cos a); the groove strip and the disc model at (-r sin a, r cos a).
    Every builder empties the buffer before it fills it.
*/
struct MeshBuilder
{
    /** A groove strip keeps at most this many cross-sections (about 200 MB before upload). */
    static constexpr int maxGrooveSections = 1 << 20;

    /** The unit cube seen from inside: 24 vertices, 36 indices, normals pointing inwards. */
    static void buildBox (MeshBuffer<MeshVertex>&);

    /** The centre spindle: a tip, a cone and a cylinder; 196 vertices, 225 indices. */
    static void buildSpindle (MeshBuffer<MeshVertex>&);

    /** The lacquer disc of the given radius with its raised rim; 5550 vertices, 5907 indices. */
    static void buildDiscBody (MeshBuffer<MeshVertex>&, float discRadiusMetres);

    /** The label disc, textured so that the label image spans the given radius; the mesh ends
        0.5 mm inside it. 101 vertices, 300 indices.
    */
    static void buildLabel (MeshBuffer<TexturedVertex>&, float labelRadiusMetres);

    /** The label of a 12-inch disc (above 250 mm) is larger than that of the smaller two. */
    static float labelRadiusForDiameter (float discDiameterMillimetres) noexcept;

    /** The groove strip: about one cross-section (wall tops and bottom) every step records,
        straight runs of the walls drawn as one. Fewer than two records, or a record whose walls
        or phase are not finite, give an empty mesh. Returns false, with the buffer emptied,
        when its memory could not be had; the caller then keeps the mesh it has.
    */
    static bool buildGroove (MeshBuffer<MeshVertex>&, const GrooveRecord*, int count, int step);

    /** The step a groove build really takes: at least 1, and large enough that the strip keeps
        no more than about maxGrooveSections cross-sections.
    */
    static int grooveStepFor (int count, int step) noexcept;

    /** The disc model: a ribbon of the groove's width following the coarse records from the
        outside in, with a lead-in groove before them and a lead-out and lock groove after.
        The records stop at the inner programme diameter of the disc size (0 = 7, 1 = 10,
        2 = 12 inch). No records, a record that is not finite, or a revolution that is not a
        positive number of records give an empty mesh. Returns false, with the buffer emptied,
        when its memory could not be had.
    */
    static bool buildCoarse (MeshBuffer<CoarseVertex>&, const CoarseRecord*, int count, double recordsPerRevolution, int discSize);

    /** The disc model's lock-groove and lead-in diameters by disc size, millimetres. */
    static double lockGrooveDiameterMm (int discSize) noexcept;
    static double leadInDiameterMm (int discSize) noexcept;
};
