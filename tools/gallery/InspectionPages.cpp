/*
 * Draws the inspection widgets, the whole inspection page and a disc report, all from signals and
 * figures made up here, so that no recording is needed. Each page does its work in its
 * constructor, which sizes it for the scale, places the children and feeds them their data; taking
 * the picture comes afterwards. WholeInspectionPage also owns a processor and delivers pending
 * messages before it counts as ready. Its microscope is used a second time, alone, by
 * writeMicroscopePictures. The report takes another path: sampleSide builds key and text maps,
 * which become an HTML file that a headless browser turns into a picture.
 */
#include "Gallery.h"
#include "GalleryPage.h"
#include "MicroscopePicture.h"

#include "common/HeadlessBrowser.h"
#include "common/MessageLoop.h"
#include "common/TemporaryHome.h"
#include "gui/inspection/illustrations/CutterIllustration.h"
#include "gui/inspection/illustrations/LegendBox.h"
#include "gui/inspection/illustrations/LightIllustration.h"
#include "gui/inspection/page/InspectionPage.h"
#include "gui/inspection/report/DiscReportHtml.h"
#include "gui/inspection/statistics/StatsRow.h"
#include "gui/inspection/waveform/PlayHeadOverlay.h"
#include "gui/inspection/waveform/ThumbnailComponent.h"
#include "gui/inspection/waveform/ThumbnailRulers.h"
#include "gui/toolkit/colours/Palette.h"
#include "processor/QvnCorvantaVmAudioProcessor.h"

#include <array>
#include <cmath>
#include <iterator>
#include <memory>
#include <vector>

namespace
{
//==============================================================================
/** The statistics table as the page lays it out, once metric and once imperial: the header,
    then the five quantities with their Head, Min and Max values and markers where a value
    has positions; Land has no minimum yet.
*/
class StatisticsPage : public GalleryPage
{
public:
    explicit StatisticsPage (float uiScale)
        : GalleryPage (uiScale)
    {
        // The 30 is three margins of 10, left, between and right of the tables: the second starts
        // at 424 and ends at 828 of 838. Vertically the header takes 10 to 34, a gap of 4 follows,
        // and the last row ends at 158 of 168.
        setSize (scaled (2 * 404 + 30), scaled (10 + 24 + 4 + 5 * 24 + 10));

        for (size_t table = 0; table < 2; ++table)
        {
            const auto imperial = table == 1;
            const auto x = 10 + 414 * (int) table;

            for (size_t i = 0; i < captions.size(); ++i)
            {
                // Rows lie table by table: 0 to 5 are metric, 6 to 11 imperial, with the header
                // first in each group.
                auto& row = rows[table * captions.size() + i];
                row = std::make_unique<StatsRow> (captions[i], i == 0);
                row->setScale (scale);
                place (*row, x, i == 0 ? 10 : 10 + 28 + 24 * ((int) i - 1), 404, 24);
            }

            auto* r = &rows[table * captions.size()];
            r[0]->setHeadText ("Head", false);
            r[0]->setMinText ("Min", false);
            r[0]->setMaxText ("Max", false);

            // Fills one row with its head, minimum and maximum, in that order. The numbers are the
            // same in both tables; only the imperial flag and the unit text differ.
            const auto fill = [imperial] (StatsRow& row, int type, std::array<float, 3> values, const char* unitMetric, const char* unitImperial)
            {
                row.setImperial (imperial);
                row.setMinPositions ({ 12.5 });
                row.setMaxPositions ({ 48.0, 96.2 });
                row.setHeadValue (values[0], type);
                row.setMinValue (values[1], type);
                row.setMaxValue (values[2], type);
                // The micro sign takes two bytes in UTF-8, and juce::String's plain char
                // constructor expects ASCII, hence fromUTF8.
                row.setUnitText (juce::String::fromUTF8 (imperial ? unitImperial : unitMetric));
                row.setValueColours (juce::Colour (Palette::grey), juce::Colours::white, juce::Colour (Palette::lightBlue), juce::Colour (Palette::orange));
            };

            fill (*r[1], 1, { 0.2841f, 0.1467f, 0.2921f }, "mm", "inch");
            fill (*r[2], 2, { 2.5e-5f, 1.0e-6f, 4.2e-5f }, "\xce\xbcm", "mil");
            fill (*r[3], 2, { 6.0e-5f, 5.1e-5f, 8.8e-5f }, "\xce\xbcm", "mil");
            fill (*r[4], 4, { 0.124f, 0.002f, 0.317f }, "cm/s", "IPS");
            fill (*r[5], 2, { 1.3e-5f, 0.0f, 4.1e-5f }, "\xce\xbcm", "mil");
            // Must follow the fill above, which gives this row a numeric minimum of 0.0 like any
            // other; the dash takes its place.
            r[5]->setMinText ("-", false);
        }
    }

private:
    // The number of captions sets the rows per table, and the array below must hold twice as many.
    // The empty caption belongs to the header.
    const std::array<juce::String, 6> captions { "", "Diameter", "Excursion", "Width", "Velocity", "Land" };
    std::array<std::unique_ptr<StatsRow>, 12> rows;
};

//==============================================================================
/** The waveform strip in its two modes, each with its rulers underneath and the play-head
    cursor on top: a four-second stereo capture at 33 1/3 RPM, and a side's level data as a
    one-sided heat-coloured waveform (widths over 80 um in blue).
*/
class WaveformPage : public GalleryPage
{
public:
    explicit WaveformPage (float uiScale)
        : GalleryPage (uiScale)
    {
        setSize (scaled (640), scaled (2 * 110 + 30));

        juce::AudioBuffer<float> capture (2, 4 * 8000);

        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < capture.getNumSamples(); ++i)
            {
                const auto t = (float) i / 8000.0f;
                // Stays between 0.2 and 0.9, so the tone never reaches full scale. The channel
                // number shifts the phase by one radian, which makes left and right swell at
                // different times.
                const auto envelope = 0.2f + 0.7f * std::abs (std::sin (1.3f * t + (float) c));
                capture.setSample (c, i, envelope * std::sin (2.0f * juce::MathConstants<float>::pi * 220.0f * t));
            }

        // Level data: each block's value, of alternating sign so that the summary fills down
        // to the baseline; the width stays near nominal and rises above 80 um in loud passages.
        juce::AudioBuffer<float> levels (4, 60 * 195);

        for (int c = 0; c < 4; ++c)
            for (int i = 0; i < levels.getNumSamples(); ++i)
            {
                // The sixth power keeps the signal quiet except near the peaks of the sine: a sine
                // of 0.5 gives only 0.016, while 1 gives 1. The value below therefore runs from
                // 0.05 to at most 0.58.
                const auto loud = std::pow (std::abs (std::sin ((float) i * 0.0025f + (float) c)), 6.0f);
                const auto value = 0.05f + 0.08f * std::abs (std::sin ((float) i * 0.05f)) + 0.45f * loud;
                levels.setSample (c, i, i % 2 == 0 ? value : -value);
            }

        // A turn at 33 1/3 RPM lasts 60 / 33.33 = 1.8 seconds. The level data has 195 values per
        // second, so its 11700 values make one minute.
        setUp (grooveStrip, capture, 8000.0, 12.4, 1.8, false);
        setUp (discStrip, levels, 195.0, 100.0, -1.0, true);
        discStrip.waveform.setDisplayChannel (1);

        // Order of placing is order of stacking: rulers at the back, overlay in front. The rulers
        // reach 20 further left and 17 further down than the waveform, the same figures setUp
        // hands to setLayoutValues, so the two must change together. The overlay stands out by 1
        // above and below.
        place (grooveStrip.rulers, 10, 10, 620, 107);
        place (grooveStrip.waveform, 30, 10, 600, 90);
        place (grooveStrip.overlay, 30, 9, 600, 92);
        place (discStrip.rulers, 10, 130, 620, 107);
        place (discStrip.waveform, 30, 130, 600, 90);
        place (discStrip.overlay, 30, 129, 600, 92);

        // Both colourings are measured in the waveform's own height, known once it is placed.
        grooveStrip.waveform.setSolidColour (juce::Colour (Palette::lightBlue));
        const ColourRamp widthRamp { 0.00007f, 0.00007f, 0.00008f, 0.00008f, 0xfffecb8f, 0xff101010, 0xff8bb9e7 };
        discStrip.waveform.setHeatGradient (widthRamp, discStrip.waveform.getHeight(), 0.00011, 0.0000751);

        grooveStrip.overlay.setPlayhead (1.6, false, 0);
        discStrip.overlay.setPlayhead (41.0, false, 0);
    }

private:
    // The waveform has to be declared before the rulers, which are constructed from it.
    struct Strip
    {
        ThumbnailComponent waveform { 1 };
        ThumbnailRulers rulers { waveform };
        PlayHeadOverlay overlay;
    };

    void setUp (Strip& strip, const juce::AudioBuffer<float>& data, double rate, double offset, double revolution, bool discMode)
    {
        strip.waveform.loadBuffer (data, rate);
        strip.waveform.setFollowZoom (true);
        strip.waveform.setUpperHalfOnly (discMode);
        strip.rulers.setScale (scale);
        strip.rulers.setLayoutValues (scaled (20), scaled (17), scaled (3));
        strip.rulers.setTimeOffset (offset);
        strip.rulers.setRevolutionPeriod (revolution);
        strip.rulers.setBaselineAtBottom (discMode);
        strip.overlay.setScale (scale);
        // Read only after loadBuffer above, since the length comes from the loaded data.
        strip.overlay.setLength (strip.waveform.getTotalLength());
    }

    Strip grooveStrip, discStrip;
};

//==============================================================================
/** The light button in its three colour modes at three angles, the cutter schematic at rest
    and moved (with the trace it left), and the legend in its two layouts.
*/
class IllustrationsPage : public GalleryPage
{
public:
    explicit IllustrationsPage (float uiScale)
        : GalleryPage (uiScale)
    {
        setSize (scaled (10 + 2 * 392 + 140), scaled (10 + 3 * 65 + 226 + 10));

        const float angles[] = { -40.0f, 0.0f, 25.0f };

        for (int mode = 0; mode < LightIllustration::numColourModes; ++mode)
            for (int a = 0; a < 3; ++a)
            {
                // One row per colour mode, one column per angle: mode 2 at 25 degrees is light 8,
                // the last of the nine. The array has room for exactly three modes, so a further
                // mode needs a larger one.
                auto& light = lights[(size_t) (mode * 3 + a)];
                light.scale = scale;
                light.setColourMode (mode, false);
                light.setLightAngle (angles[a]);
                place (light, 10 + 100 * a, 10 + 65 * mode, 90, 55);
            }

        for (auto* cutter : { &restingCutter, &movedCutter })
            cutter->setScale (scale);

        place (restingCutter, 10, 10 + 3 * 65, 382, 216);
        place (movedCutter, 402, 10 + 3 * 65, 382, 216);

        // A trace builds up as the play head moves: the stylus swings through its excursions.
        for (int step = 0; step <= 24; ++step)
        {
            // The 25 steps cover a full circle, so the path closes on itself as a figure of eight.
            // The first value swings between 50 and 70 um at twice the rate of the second, which
            // runs from -40 to 40 um: step 3 gives 70 and about 28, step 6 gives 60 and 40.
            const auto phase = (double) step / 24.0 * juce::MathConstants<double>::twoPi;
            movedCutter.setCutterPosition (6.0e-5 + 1.0e-5 * std::sin (2.0 * phase), 4.0e-5 * std::sin (phase));
            // The image is thrown away; the call is made so that the cutter paints at every
            // position, as no display refresh comes between the steps. It needs the bounds that
            // place has set.
            movedCutter.createComponentSnapshot (movedCutter.getLocalBounds(), true, 1.0f);
        }

        // The position the picture shows. It lies off the path just drawn, which at 30 um has a
        // first value of about 50 or 70 um.
        movedCutter.setCutterPosition (6.5e-5, 3.0e-5);

        for (auto* legend : { &widthLegend, &landLegend })
            legend->setScale (scale);

        // The same ramp as the disc strip in WaveformPage, so legend and waveform colours agree.
        // The width text goes in the first label and the land text below in the last, for the high
        // and low ends of their ramps.
        widthLegend.setLegend ({ 0.00007f, 0.00007f, 0.00008f, 0.00008f, 0xfffecb8f, 0xff101010, 0xff8bb9e7 }, juce::String::fromUTF8 ("> 80 \xce\xbcm"), {}, {});
        landLegend.setLegend ({ 0.000002f, 0.00001f, 0.00001f, 0.00001f, 0xfffe8fb5, 0xff101010, 0xff101010 }, {}, {}, juce::String::fromUTF8 ("< 2 \xce\xbcm"));
        place (widthLegend, 794, 10, 120, 90);
        place (landLegend, 794, 110, 120, 90);
    }

private:
    std::array<LightIllustration, 9> lights;
    CutterIllustration restingCutter, movedCutter;
    LegendBox widthLegend, landLegend;
};

//==============================================================================
/** The whole inspection page on the product processor, in one of its modes, with a capture or
    a side's model loaded and the play head in the middle: the groove microscope with four
    seconds of a swinging groove, or the disc statistics of a one-minute side with the Width
    heat map. The microscope's three-dimensional view needs OpenGL; its overlay shows.
*/
template <bool grooveMode>
class WholeInspectionPage : public GalleryPage
{
public:
    explicit WholeInspectionPage (float uiScale)
        : GalleryPage (uiScale)
    {
        setSize (scaled (1096), scaled (664));
        page.setScale (scale);
        place (page, 0, 0, 1096, 664);

        auto& microscope = page.getMicroscope();
        microscope.setDiscSize (2);
        microscope.setDiscDiameter (300.0f);

        // An empty tracker for groove mode, where it fills the place that the disc mode gives to
        // the smallest land.
        const ExtremaTracker none (true);
        page.setMode (grooveMode);

        if (grooveMode)
        {
            const double rate = 8000.0;
            audio.setSize (2, 4 * (int) rate);

            for (int i = 0; i < audio.getNumSamples(); ++i)
            {
                const auto swing = std::sin (2.0 * juce::MathConstants<double>::pi * 110.0 * i / rate) * std::abs (std::sin (i * 0.0003));
                // The groove moves inwards by 100 um per turn. A turn is 8000 * 1.8 = 14400
                // samples, so the four seconds make about 2.2 turns.
                const auto base = 0.12 - 1e-4 * i / (rate * 1.8);
                // The first two values are 60 um apart at rest and 56 to 64 um apart as the swing
                // goes from -1 to 1. The third is the fraction of the current turn: sample 18000
                // is 1.25 turns in and gives 0.25.
                groove.push_back ({ base - 3e-5 + 2e-5 * swing, base + 3e-5 + 2.4e-5 * swing, std::fmod (i / (rate * 1.8), 1.0), base });
                audio.setSample (0, i, (float) swing * 0.8f);
                audio.setSample (1, i, (float) swing * 0.6f);
            }

            microscope.setSampleRate (rate);
            // Groove and audio have one entry per sample for the same stretch, so both calls get
            // the same rate and the same 30.0.
            microscope.setGrooveData (groove.data(), (int) groove.size(), 30.0);
            page.setCapturedAudio (audio, rate, 30.0);
            page.setStats (none, tracker (true, 4.3e-5, 9000), tracker (false, 1.6e-5, 22000), tracker (true, 1.1e-4, 9000), tracker (true, 0.19, 14000), rate);
        }
        else
        {
            const double rate = 195.0;
            coarse.resize (60 * 195);
            audio.setSize (4, (int) coarse.size());

            for (size_t i = 0; i < coarse.size(); ++i)
            {
                const auto loud = std::pow (std::abs (std::sin ((double) i * 0.0025)), 6.0);
                auto& record = coarse[i];
                record = { 0.146 - 3e-6 * (double) i, -2e-5 * loud, 3e-5 * loud, 7e-5 + 2e-5 * loud, 0.05 + 0.25 * loud, 4e-5 - 3e-5 * loud };

                // Brings excursion, width, velocity and land, in this channel order, to fractions
                // of a full scale: in the loudest passage a width of 90 um becomes 0.09 / 0.11 =
                // 0.82. The signs alternate for the same reason as in WaveformPage.
                const float values[] = { (float) (3e-5 * loud / 0.00008), (float) (record.width / 0.00011), (float) (record.velocity / 0.5), (float) (record.land / 0.00015) };

                for (int c = 0; c < 4; ++c)
                    audio.setSample (c, (int) i, i % 2 == 0 ? values[c] : -values[c]);
            }

            page.setWidthLegendRange (0.000061, 0.000070, 0.000089);
            page.setExcursionLegendRange (0.00005);
            page.setLandLegendRange (0.000012);
            microscope.setSampleRate (rate);
            microscope.setCoarseData (coarse.data(), (int) coarse.size());
            // triggerClick only posts a message. The click takes effect in dispatchPendingMessages
            // at the end, when audio and statistics are already in place.
            page.widthButton.triggerClick();
            page.setCapturedAudio (audio, rate, 0.0);
            // These values follow from the records above with loud at 0 or 1: land 4e-5 - 3e-5 =
            // 1e-5, excursion 3e-5, width 7e-5 to 9e-5, velocity 0.05 + 0.25 = 0.3. Change them
            // along with the formulas.
            page.setStats (tracker (false, 1.0e-5, 3000), tracker (true, 3e-5, 3000), tracker (false, 7e-5, 100), tracker (true, 9e-5, 3000), tracker (true, 0.3, 3000), rate);
        }

        // Half of the four-second capture, or half of the one-minute side.
        page.playHeadMoved (grooveMode ? 2.0 : 30.0, InspectionPage::byEditor);

        // The page restores its view and tells its parts of the new data in messages.
        dispatchPendingMessages();
    }

    MicroscopeComponent& getMicroscope() noexcept { return page.getMicroscope(); }

    juce::Image takePicture() override { return MicroscopePicture::takeInPage (*this, page.getMicroscope()); }

private:
    // A tracker that has seen a single value, which is therefore its extreme whether it looks for
    // a maximum or a minimum.
    static ExtremaTracker tracker (bool maximum, double value, int64_t index)
    {
        ExtremaTracker t (maximum);
        t.update (value, index, 1);
        return t;
    }

    TemporaryHome home; // first: the processor reads its settings from it
    QvnCorvantaVmAudioProcessor processor;
    // Members rather than locals because the microscope is handed raw pointers into these vectors.
    // They are declared before the page and so outlive it.
    std::vector<GrooveRecord> groove;
    std::vector<CoarseRecord> coarse;
    juce::AudioBuffer<float> audio;
    // Last, as it is built on the processor and must be destroyed before it.
    InspectionPage page { processor.getParamController(), processor };
};

//==============================================================================
juce::String timeText (double seconds)
{
    // Rounding to whole milliseconds comes first so that it carries over: 59.9996 seconds gives
    // 01:00.000. Minutes are not wrapped into hours, so an hour reads 60:00.000.
    const auto ms = (int) std::lround (seconds * 1000.0);
    return juce::String (ms / 60000).paddedLeft ('0', 2) + ":" + juce::String (ms / 1000 % 60).paddedLeft ('0', 2) + "." + juce::String (ms % 1000).paddedLeft ('0', 3);
}

/** A side as the processor reports it, with tracks of the given lengths. */
DiscReport::SideReport sampleSide (const char* letter, const char* speed, bool fixedPitch, std::initializer_list<double> trackSeconds)
{
    // Needs at least one track, since the last one is read below. Metric and imperial texts are
    // separate fixed strings and must be changed in pairs: 65 um / 25.4 = 2.56 mil.
    DiscReport::SideReport side {
        { "disc_side", letter },
        { "disc_speed", speed },
        { "disc_diameter", "12 \"" },
        { "estimated_consumption", fixedPitch ? "64.0%" : "91.3%" },
        { "markers_count", juce::String ((int) trackSeconds.size() - 1) },
        { "groove_width", juce::String::fromUTF8 ("65 \xce\xbcm") },
        { "groove_width_imp", "2.56 mil" },
    };

    if (fixedPitch)
    {
        side["fixed_pitch"] = "6.0 R/mm";
        side["fixed_pitch_imp"] = "1.52 LPIx100";
    }
    else
    {
        side["base_pitch"] = "12.9 R/mm";
        side["base_pitch_imp"] = "3.28 LPIx100";
        side["land"] = juce::String::fromUTF8 ("13 \xce\xbcm");
        side["land_imp"] = "0.51 mil";
    }

    // Track n ends at marker n; the next one starts after the marker's 2-second gap.
    const std::vector<double> tracks (trackSeconds);
    // With tracks of 212, 187.5, 245 and 198 seconds, the markers fall at 03:32.000, 06:41.500 and
    // 10:48.500, and the content lasts 14:08.500, gaps included.
    double end = 0.0;

    for (size_t n = 1; n < tracks.size(); ++n)
    {
        end += tracks[n - 1];
        side["marker_" + juce::String ((int) n) + "_time"] = timeText (end);
        side["marker_" + juce::String ((int) n) + "_length"] = timeText (tracks[n - 1]);
        end += 2.0;
    }

    // The loop stops before the last track, which no marker ends, so its length gets a key of its
    // own. A side with one track has neither marker keys nor this one.
    if (tracks.size() > 1)
        side["marker_last_length"] = timeText (tracks.back());

    side["content_duration"] = timeText (end + tracks.back());
    return side;
}

/** The whole page's microscope in one mode at the three scales; false when a picture could
    not be made.
*/
template <bool grooveMode>
bool writeMicroscopePictures (const juce::File& folder)
{
    // Every scale gets a fresh page with its own processor and home. The first failure ends the
    // run, and pictures written before it stay in the folder.
    for (const auto scale : Gallery::scales)
    {
        const auto page = std::make_unique<WholeInspectionPage<grooveMode>> (scale);
        const auto picture = MicroscopePicture::take (*page, page->getMicroscope());

        if (! picture.isValid() || ! Gallery::writePicture (picture, folder, grooveMode ? "inspection-microscope-groove" : "inspection-microscope-disc", scale))
            return false;
    }

    return true;
}
} // namespace

std::vector<GalleryEntry> getInspectionGalleryEntries()
{
    // The entries hold factories only; no page or processor is built until one is called.
    return { makeGalleryEntry<StatisticsPage> ("inspection-statistics"),
             makeGalleryEntry<WaveformPage> ("inspection-waveform"),
             makeGalleryEntry<IllustrationsPage> ("inspection-illustrations"),
             makeGalleryEntry<WholeInspectionPage<true>> ("inspection-page-groove"),
             makeGalleryEntry<WholeInspectionPage<false>> ("inspection-page-disc") };
}

int writeMicroscopeFrames (const juce::File& folder)
{
    // The disc pictures are not attempted once a groove picture has failed.
    if (! writeMicroscopePictures<true> (folder) || ! writeMicroscopePictures<false> (folder))
        return -1;

    return 2 * (int) std::size (Gallery::scales);
}

bool writeDiscReportPicture (const juce::File& folder)
{
    // Chosen to go through each branch of sampleSide: variable pitch with several tracks, fixed
    // pitch with a single one, and a second speed.
    const std::vector<DiscReport::SideReport> sides {
        sampleSide ("A", "33 1/3", false, { 212.0, 187.5, 245.0, 198.0 }),
        sampleSide ("B", "33 1/3", true, { 1130.0 }),
        sampleSide ("C", "45", false, { 171.0, 203.0 }),
    };

    const auto page = folder.getChildFile ("inspection-report.html");
    // A fixed time keeps the report the same from run to run. juce::Time counts months from zero.
    const auto text = DiscReportHtml::writeDiscReport (sides, "Night Drive (Vinyl Master)", juce::Time (2026, 11, 12, 18, 58, 0, 0, true));

    // Writes UTF-8 without a byte order mark. The file must be on disk before the browser is
    // started on it.
    if (! page.replaceWithText (text, false, false, "\r\n"))
        return false;

    const auto result = HeadlessBrowser::screenshot (page, folder.getChildFile ("inspection-report.png"), 1200, 1400);
    // A normal exit does not prove that a picture was written, so the file itself is looked for as
    // well.
    return result.finished && result.exitCode == 0 && folder.getChildFile ("inspection-report.png").existsAsFile();
}
