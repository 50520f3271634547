/*
 * Tests the stored window layout and the main window's contest-dependent captions and help
 * commands. writeWindowLayout and readWindowLayout run directly against a temporary folder, using
 * CR LF-ended KEY=value lines. The other tests drive a Trainer through test::TrainerFixture, whose
 * fake world records the view's layout, captions, opened dialogs and prompts. Activation restores
 * the stored layout once, closing stores it, and every activation recomputes the captions from the
 * contest name.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include "app/DisplayMemory.h"
#include "app/TrainerFixture.h"

namespace zpt {
namespace {

TEST(DisplayMemory, writesTheTenKeysInOrderAndReadsThemBack)
{
    test::TempFolder folder;
    WindowLayout layout;
    layout.height = 415;
    layout.width = 488;
    // Gives each column a different width so a swapped key would show; the expected text lists
    // eight columns, 50 to 57, so columns[7] reads back as 57.
    for (int i = 0; i < logColumnCount; ++i)
        layout.columns[static_cast<std::size_t>(i)] = 50 + i;
    writeWindowLayout(folder.file("MainDisplayRestart.rst"), layout);
    // The writer emits height, then width, then the columns in a fixed key order, with CR LF after
    // every line, including the last.
    EXPECT_EQ(folder.read("MainDisplayRestart.rst"),
              "MAIN_DISPLAY_HEIGHT=415\r\nMAIN_DISPLAY_WIDTH=488\r\nDATE_COLUMN_WIDTH=50\r\nTIME_COLUMN_WIDTH=51\r\n"
              "SCALL_COLUMN_WIDTH=52\r\nSNAME_COLUMN_WIDTH=53\r\nSNUMB_COLUMN_WIDTH=54\r\nRCALL_COLUMN_WIDTH=55\r\n"
              "RNAME_COLUMN_WIDTH=56\r\nRNUMB_COLUMN_WIDTH=57\r\n");
    const auto read = readWindowLayout(folder.file("MainDisplayRestart.rst"));
    ASSERT_TRUE(read);
    EXPECT_EQ(read->height, 415);
    EXPECT_EQ(read->columns[7], 57);
}

TEST(DisplayMemory, ignoresValuesThatAreNotPositiveWholeNumbers)
{
    test::TempFolder folder;
    // Only the 80 is a positive whole number. Zero, letters, a negative value and a trailing unit
    // are each dropped, so those fields keep their false default. Plain LF line ends are accepted
    // as well.
    folder.write("MainDisplayRestart.rst",
                 "MAIN_DISPLAY_HEIGHT=0\nMAIN_DISPLAY_WIDTH=abc\nDATE_COLUMN_WIDTH=-5\nTIME_COLUMN_WIDTH=12px\n"
                 "SCALL_COLUMN_WIDTH=80\n");
    const auto read = readWindowLayout(folder.file("MainDisplayRestart.rst"));
    ASSERT_TRUE(read);
    EXPECT_FALSE(read->height || read->width || read->columns[0] || read->columns[1]);
    EXPECT_EQ(read->columns[2], 80);
    // A missing file gives an empty result, not a layout of zeros.
    EXPECT_FALSE(readWindowLayout(folder.file("missing.rst")));
}

using WindowTest = test::TrainerFixture;

TEST_F(WindowTest, theStoredLayoutIsRestoredAtTheFirstActivationOnly)
{
    // The file is written before the first activation, because only that activation reads it.
    folder.write("MainDisplayRestart.rst", "MAIN_DISPLAY_HEIGHT=500\r\nRNUMB_COLUMN_WIDTH=90\r\n");
    trainer.formActivate();
    EXPECT_EQ(world.view.layout.height, 500);
    EXPECT_EQ(world.view.layout.columns[7], 90);
    // A resize made by the user between two activations.
    world.view.layout.columns[7] = 140;
    trainer.formActivate();
    EXPECT_EQ(world.view.layout.columns[7], 140) << "a closed dialog does not undo the user's resizing";
    // The fake view counts how often a layout was applied, which shows that the second activation
    // skipped the file rather than reapplying it.
    EXPECT_EQ(world.view.layoutsApplied, 1);
}

TEST_F(WindowTest, closingStoresTheLayoutForTheNextRun)
{
    world.view.layout.height = 420;
    world.view.layout.width = 600;
    world.view.layout.columns.fill(70);
    // Closing writes whatever the view holds at that moment, and readWindowLayout returns exactly
    // that.
    trainer.formClose();
    const auto read = readWindowLayout(folder.file("MainDisplayRestart.rst"));
    ASSERT_TRUE(read);
    EXPECT_EQ(read->width, 600);
    EXPECT_EQ(read->columns[3], 70);
}

TEST_F(WindowTest, captionsFollowTheContestInAnyLetterCase)
{
    struct Case {
        const char* name;
        Contest flag;
        const char* f6;
        std::array<const char*, 4> columns;
    };
    // The second and third rows differ only in letter case and map to the same contest. An unknown
    // name falls back to the Contest::VexilZpt captions.
    const Case cases[] = {
        {"Vexil ZPT", Contest::VexilZpt, "F6 - NAME?", {"Sent Name", "Sent NR", "Rcvd Name", "Rcvd NR"}},
        {"arrl dx cw", Contest::ArrlDxCw, "F6 - RST?", {"Sent RST", "Sent S/P", "Rcvd RST", "Rcvd PWR"}},
        {"ARRL DX CW", Contest::ArrlDxCw, "F6 - RST?", {"Sent RST", "Sent S/P", "Rcvd RST", "Rcvd PWR"}},
        {"Other", Contest::VexilZpt, "F6 - NAME?", {"Sent Name", "Sent NR", "Rcvd Name", "Rcvd NR"}},
    };
    for (const Case& c : cases) {
        trainer.state().contestName = c.name;
        trainer.formActivate();
        const ContestCaptions& cap = world.view.captions;
        EXPECT_EQ(trainer.state().contest, c.flag) << c.name;
        EXPECT_EQ(cap.f6Button, c.f6) << c.name;
        // Case columns 0 to 3 land in caption columns 3, 4, 6 and 7, while column 5 stays the
        // received call whatever the contest.
        EXPECT_EQ(cap.columns[3], c.columns[0]);
        EXPECT_EQ(cap.columns[4], c.columns[1]);
        EXPECT_EQ(cap.columns[6], c.columns[2]);
        EXPECT_EQ(cap.columns[7], c.columns[3]);
        EXPECT_EQ(cap.columns[5], "Rcvd Call");
        // rfind from position 0 checks that the title starts with the fixed prefix and the contest
        // name. For the build stamp after it, only the closing bracket is checked.
        EXPECT_EQ(cap.windowTitle.rfind(std::string("Vexil-Simulator de QX0Z: ") + c.name + " [Built: ", 0), 0u);
        EXPECT_EQ(cap.windowTitle.back(), ']');
    }
}

TEST_F(WindowTest, helpOpensDocumentsAndPagesAndSaysWhereAMissingDocumentGoes)
{
    // An online document goes straight to the dialogs as a Document entry, with no file check.
    trainer.openHelp(HelpCommand::AboutArrlDxCw);
    EXPECT_EQ(world.dialogs.opened, std::vector<std::string>{"Document:https://www.arrl.org/arrl-dx"});

    // The local data sheet is missing, so nothing opens; instead a prompt names the Documents
    // folder under the program folder.
    trainer.openHelp(HelpCommand::AmplifierData);
    ASSERT_EQ(world.prompts.asked.size(), 1u);
    EXPECT_EQ(world.prompts.asked[0].text, "ERROR: The document LM358-DataSheet.pdf was not found. Put it in " +
                                               folder.path() + "/Documents and choose the command again.");

    folder.write("Documents/LM358-DataSheet.pdf", "%PDF");
    // The file now exists, but the fake desktop fails to show it. The open is still attempted, and
    // a second prompt follows.
    world.dialogs.documentResult = false;
    trainer.openHelp(HelpCommand::AmplifierData);
    EXPECT_EQ(world.dialogs.opened.back(), "Document:" + folder.file("Documents/LM358-DataSheet.pdf"));
    EXPECT_EQ(world.prompts.asked.size(), 2u) << "a document the desktop cannot show is reported too";
}

TEST_F(WindowTest, theNotesAreShownInsideTheProgramWhereNoPdfViewerCanShowThem)
{
    struct Case {
        const char* what;
        HelpCommand command;
        bool pdfThere;
        bool viewerWorks;
        std::vector<std::string> opened;
    };
    const std::string userPdf = folder.file("Documents/ZPT-Simulator-UserNotes.pdf");
    // Without the PDF, the notes are shown inside the program. With the PDF but a failing viewer,
    // the document is tried first and then the notes follow. With a working viewer, only the
    // document opens. AboutZpt leads to the same user notes, and ConstructionNotes leads to the
    // build notes.
    const Case cases[] = {
        {"no PDF", HelpCommand::UserNotes, false, true, {"Notes:UserNotes"}},
        {"no viewer", HelpCommand::UserNotes, true, false, {"Document:" + userPdf, "Notes:UserNotes"}},
        {"a viewer", HelpCommand::UserNotes, true, true, {"Document:" + userPdf}},
        {"about the club test", HelpCommand::AboutZpt, false, true, {"Notes:UserNotes"}},
        {"construction notes", HelpCommand::ConstructionNotes, false, true, {"Notes:BuildNotes"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ::unlink(userPdf.c_str());
        // The unlink above removes any PDF an earlier case wrote, so only pdfThere decides whether
        // the file exists.
        if (c.pdfThere)
            folder.write("Documents/ZPT-Simulator-UserNotes.pdf", "%PDF");
        world.dialogs.opened.clear();
        world.dialogs.documentResult = c.viewerWorks;
        trainer.openHelp(c.command);
        EXPECT_EQ(world.dialogs.opened, c.opened);
        // No case prompts, because the in-program notes take the place of the missing-document
        // message used for other documents.
        EXPECT_TRUE(world.prompts.asked.empty());
    }
}

} // namespace
} // namespace zpt
