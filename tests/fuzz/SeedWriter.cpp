// Writes the fuzz targets' seed inputs, made by the product itself, and the dictionary:
//   qvn_fuzz_seeds <tests/fuzz folder>
#include "framework/presets/PresetBank.h"
#include "framework/presets/StateCode.h"
#include "framework/settings/GlobalParamList.h"
#include "framework/settings/SettingsStore.h"
#include "framework/state/StateChunk.h"
#include "gui/shell/package/LocalDataPackage.h"
#include "processor/ParameterTable.h"
#include "processor/QvnCorvantaVmAudioProcessor.h"

#include <iostream>

namespace
{
// Returns the text inside the processor's state chunk by cutting off its framing, eight bytes in
// front and one behind: a chunk of 109 bytes gives 100 bytes of text. The state seeds therefore
// hold bare text, and whoever replays them has to add the framing again.
juce::String chunkText (QvnCorvantaVmAudioProcessor& processor)
{
    juce::MemoryBlock chunk;
    processor.getStateInformation (chunk);
    return juce::String::fromUTF8 (static_cast<const char*> (chunk.getData()) + 8, (int) chunk.getSize() - 9);
}

// Creates the folder when needed and stores the text as UTF-8 without a closing zero. A failed
// write is reported and the run goes on.
void write (const juce::File& folder, const juce::String& name, const juce::String& text)
{
    folder.createDirectory();

    if (! folder.getChildFile (name).replaceWithData (text.toRawUTF8(), text.getNumBytesAsUTF8()))
        std::cerr << "cannot write " << folder.getChildFile (name).getFullPathName() << "\n";
}

/** The edits each seed beyond the programs makes, as normalised values; -1 leaves a value. */
void setAll (ParamController& params, float normalised)
{
    for (int i = 0; i < params.getNumParameters(); ++i)
        params.setParameterFromHost (i, normalised);
}

// libFuzzer's dictionary format: one quoted entry a line, bytes beyond ASCII as \xNN.
juce::String dictionaryEntry (const std::string& bytes)
{
    juce::String escaped;

    for (const auto byte : bytes)
    {
        // Where char is signed, 0xc3 would otherwise be -61 and come out as ffffffc3 instead of
        // c3.
        const auto c = (unsigned char) byte;

        // Quotes and backslashes take a backslash; control and non-ASCII bytes become two hex
        // digits, padded so that 9 gives \x09 and not \x9.
        if (c == '"' || c == '\\')
            escaped << '\\' << (char) c;
        else if (c < 32 || c > 126)
            escaped << "\\x" << juce::String::toHexString ((int) c).paddedLeft ('0', 2);
        else
            escaped << (char) c;
    }

    return "\"" + escaped + "\"";
}
} // namespace

int main (int argc, char** argv)
{
    if (argc != 2)
    {
        std::cerr << "usage: qvn_fuzz_seeds <tests/fuzz folder>\n";
        return 1;
    }

    juce::ScopedJuceInitialiser_GUI juce;
    // getChildFile returns an absolute argument as it is, so the folder may be given either
    // relative to the working directory or in full.
    const auto out = juce::File::getCurrentWorkingDirectory().getChildFile (argv[1]);
    const auto corpus = out.getChildFile ("corpus");

    // HOME has to point at the scratch folder before the processor exists, because its settings
    // are written below it and are deleted from there at the end.
    const auto home = juce::File::createTempFile ("seed-home");
    home.createDirectory();
    setenv ("HOME", home.getFullPathName().toRawUTF8(), 1);

    juce::StringArray words;

    {
        QvnCorvantaVmAudioProcessor processor;
        auto& params = processor.getParamController();
        const auto tag = StateCode::tagForProductName (processor.getName());

        // Fixed where the product draws at random, so that writing the seeds again changes
        // only what the product now writes differently.
        juce::MemoryBlock chunk;
        processor.getStateInformation (chunk);

        if (auto state = StateChunk::read (chunk.getData(), (int) chunk.getSize()))
        {
            // The altered state has to be restored into the processor, since the seeds below are
            // made from it and not from this chunk.
            state->getChildByName ("param")->setAttribute ("seed", 1);
            StateChunk::write (*state, chunk);
            processor.setStateInformation (chunk.getData(), (int) chunk.getSize());
        }

        // Ends up in the global-conf seed, which would otherwise differ between runs.
        processor.getGlobalSettings().getParameter (GlobalParamList::installationId).setValue (12345678.0, true);
        processor.getGlobalSettings().saveAndRemember();

        for (int program = 0; program < 8; ++program)
        {
            processor.setCurrentProgram (program);
            const auto name = "program-" + juce::String (program);
            write (corpus.getChildFile ("state"), name, chunkText (processor));
            write (corpus.getChildFile ("code"), name, StateCode::make (params, tag));
        }

        const std::pair<const char*, float> edits[] = { { "edited-lowest", 0.0f }, { "edited-middle", 0.5f }, { "edited-highest", 1.0f } };

        // The edits work on one processor in turn, so the seeds after this loop start from the
        // last one, with the parameters set to 1.
        for (const auto& [name, normalised] : edits)
        {
            setAll (params, normalised);
            params.setProperty ("markers", "0:00:01.000 0:00:02.500 0:01:00.000");
            // The literal is split after \xbc because a hex escape takes in as many hex digits as
            // follow, and the d would be read as part of it.
            processor.getStateElement().setAttribute ("projectName", juce::String::fromUTF8 ("Caf\xc3\xa9 \"Nord\" & <S\xc3\xbc"
                                                                                             "d>"));
            write (corpus.getChildFile ("state"), name, chunkText (processor));
            write (corpus.getChildFile ("code"), name, StateCode::make (params, tag));
        }

        // Characters XML cannot carry, written as references: each is mended, the rest read.
        const juce::String references ("&#1;&#0;&#xD800;&#xFFFE;");
        // The references go into the finished text, just after the opening quote; set as an
        // attribute value, their ampersands would be escaped and no reference would be left.
        // projectName is present because the loop above set it.
        write (corpus.getChildFile ("state"), "forbidden-references", chunkText (processor).replace ("projectName=\"", "projectName=\"" + references).replace ("_ProgramName_=\"", "_ProgramName_=\"" + references));

        write (corpus.getChildFile ("code"), "shared", StateCode::withPresetName (StateCode::make (params, tag), "Shared Preset"));

        // The settings file as the preset commands and the settings leave it.
        auto& bank = params.getPresetBank();
        bank.storeUserPreset (bank.getFirstFreeUserSlot(), "First");
        // Makes the second preset differ from the first, which holds the last edit's values.
        setAll (params, 0.25f);
        bank.storeUserPreset (bank.getFirstFreeUserSlot(), juce::String::fromUTF8 ("Zweite \xc3\xbc & <b>"));
        bank.saveAsDefaultState();
        processor.setAlwaysHighestQuality (true);
        params.setSetting ("snap", params.getParameter (latheGainIndex).getID(), ":::0.5");

        const juce::File makerFolder (settingsFilePath ({}));
        write (corpus.getChildFile ("settings"), "settings-file", makerFolder.getChildFile (params.getSettingsFileName()).loadFileAsString());
        write (corpus.getChildFile ("settings"), "global-conf", makerFolder.getChildFile (GlobalParamList::defaultFileName).loadFileAsString());

        // The maker folder as the product exports it, and deflated with a folder, as another
        // zip tool may pack it; at a fixed time, so that only content changes show.
        const juce::Time fixedTime (2024, 0, 1, 12, 0, 0, 0, false);
        corpus.getChildFile ("package").createDirectory();

        for (const auto& file : makerFolder.findChildFiles (juce::File::findFiles, true))
            file.setLastModificationTime (fixedTime);

        if (! LocalDataPackage (makerFolder).exportTo (corpus.getChildFile ("package").getChildFile ("exported")).succeeded())
            std::cerr << "cannot export the maker folder\n";

        juce::ZipFile::Builder deflated;

        // Takes just the files at the top of the folder; the one entry inside a folder is added
        // below. The builder takes ownership of the streams it is given.
        for (const auto& file : makerFolder.findChildFiles (juce::File::findFiles, false))
            deflated.addEntry (new juce::FileInputStream (file), 9, file.getFileName(), fixedTime);

        // The first 9 is the length of the text in bytes, the second the compression level; true
        // makes the stream keep its own copy of the text.
        deflated.addEntry (new juce::MemoryInputStream ("<preset/>", 9, true), 9, "Other Plugin/presets/First.xml", fixedTime);
        juce::MemoryOutputStream packed;
        deflated.writeToStream (packed, nullptr);
        corpus.getChildFile ("package").getChildFile ("deflated").replaceWithData (packed.getData(), packed.getDataSize());

        for (int i = 0; i < params.getNumParameters(); ++i)
        {
            const auto& parameter = params.getParameter (i);
            words.add (parameter.getID());

            if (parameter.hasLegacyID())
                words.add (parameter.getLegacyID());

            words.addArray (parameter.getLabels());
        }

        for (const auto* word : { tag.toRawUTF8(), SettingsStore::rootTag, "presets", "preset", "logical", "param", "_No_", "_Name_", "_Deleted_", "_Partial_", StateCode::presetNameAttribute, "markers", "project_begin_time_sec", "project_end_time_sec", "seed", "side_count", "side_selected", "projectName", "rendering", "always_highest_quality", "on_load", "snap", "AAX_stepped_force_old_behavior", "AAX_useLegacyPluginID" })
            words.add (word);

        // A list of its own, filled only to read the IDs of the global settings.
        GlobalParamList globals;
        globals.createSettings();

        for (int i = 0; i < globals.getNumParameters(); ++i)
            words.add (globals.getParameter (i).getID());
    }

    // Comes after the block so that the processor is gone before the store is released and its
    // folder deleted.
    SettingsStore::release();
    home.deleteRecursively();

    // XML's own syntax, then the names the product reads.
    const char* const syntax[] = { "<?xml version=\"1.0\" encoding=\"UTF-8\"?>", "<!--", "-->", "<![CDATA[", "]]>", "<!DOCTYPE", "<!ENTITY", "<?", "?>", "</", "/>", "=\"", "\"", "'", "&amp;", "&lt;", "&gt;", "&quot;", "&apos;", "&#", "&#x", "\r\n", "\xef\xbb\xbf", "\xc3\xa9", "\xf0\x9f\x8e\xb5" };

    // Labels can repeat between parameters. Case is kept apart, so two words that differ only in
    // case both stay.
    words.removeDuplicates (false);
    words.removeEmptyStrings();

    juce::String dictionary ("# XML syntax and the names the product reads; written by qvn_fuzz_seeds.\n");

    // Written without passing through words, so the clean-up above does not touch them; the pair
    // of carriage return and line feed comes out as \x0d\x0a.
    for (const auto* word : syntax)
        dictionary << dictionaryEntry (word) << "\n";

    for (const auto& word : words)
        dictionary << dictionaryEntry (word.toStdString()) << "\n";

    write (out, "xml.dict", dictionary);

    // The zip records' signatures, and names and fields an importer must see through.
    const char* const zipWords[] = { "PK\x03\x04", "PK\x01\x02", "PK\x05\x06", "\x14", "\x08", "\xff\xff\xff\xff", "\xff\xff", "\xa1\xed", LocalDataPackage::requiredFileName, "/", "\\", "..", "~", "C:", "\xc0\xaf", "\n" };
    juce::String zipDictionary ("# Zip records and hostile names; written by qvn_fuzz_seeds.\n");

    // Each word ends at its first zero byte on the way into std::string, so a word with a zero
    // inside cannot be listed here.
    for (const auto* word : zipWords)
        zipDictionary << dictionaryEntry (word) << "\n";

    write (out, "zip.dict", zipDictionary);
    return 0;
}
