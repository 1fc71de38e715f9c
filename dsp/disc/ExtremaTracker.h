#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

/** The three most extreme values of a series that lie at least a separation apart, with the
    indices where they occur: the worst spots of a groove for the statistics pages.

    "Better" is larger for a maximum tracker and smaller for a minimum tracker. An index of -1
    marks an empty place.
*/
class ExtremaTracker
{
public:
    struct Entry
    {
        double value = 0.0;
        int64_t index = -1;

        bool isEmpty() const noexcept { return index < 0; }
    };

    explicit ExtremaTracker (bool tracksMaximum = true) noexcept
        : maximum (tracksMaximum)
    {
    }

    /** Offers value x found at index a; b is the separation within which two indices count
        as the same spot. */
    void update (double x, int64_t a, int64_t b) noexcept;

    void clear() noexcept { best = second = third = Entry {}; }

    bool tracksMaximum() const noexcept { return maximum; }
    const Entry& getBest() const noexcept { return best; }
    const Entry& getSecond() const noexcept { return second; }
    const Entry& getThird() const noexcept { return third; }

private:
    bool isBetter (double x, double than) const noexcept { return maximum ? x > than : x < than; }

    bool maximum;
    Entry best, second, third;
};

/** The five places where a groove is at its tightest or widest: the narrowest land, the
    largest excursion, the narrowest and the widest groove and the fastest stylus, each
    tracked at least a revolution apart. */
class GrooveExtremes
{
public:
    enum Kind
    {
        land, // minimum
        excursion, // maximum
        narrowestWidth, // minimum
        widestWidth, // maximum
        velocity, // maximum
        numKinds
    };

    GrooveExtremes() noexcept
        : trackers { ExtremaTracker (false), ExtremaTracker (true), ExtremaTracker (false), ExtremaTracker (true), ExtremaTracker (true) }
    {
    }

    void clear() noexcept
    {
        for (auto& t : trackers)
            t.clear();
    }

    ExtremaTracker& operator[] (Kind kind) noexcept { return trackers[(size_t) kind]; }
    const ExtremaTracker& operator[] (Kind kind) const noexcept { return trackers[(size_t) kind]; }

private:
    std::array<ExtremaTracker, numKinds> trackers;
};
