/*
 * Tests the editor page's file handling and display through a running main window: saving untitled
 * and named sources, failing saves, the close prompt, byte-exact round trips, the error line, key
 * routing and the line number margin. Save dialogs and yes/no/cancel prompts are answered from the
 * saveAnswers and promptAnswers queues, and messages collect in errors. Each test therefore
 * scripts the user's replies before acting.
 */
#include "ide/Edit.h"

#include <unistd.h>

#include <filesystem>

#include "editor/SyntaxEdit.h"
#include "ide/WidgetTesting.h"
#include "platform/Files.h"

namespace vexmar {
namespace {

using TEditPage = TIdeTest;

TEST_F(TEditPage, SaveOfAnUntitledSourceAsksForAFileAndWritesAtomically) {
    // A file with the untitled name already exists, so the test can show that a cancelled save
    // leaves it untouched.
    dir.Write("Untitled0.pas", "someone else's file");
    std::filesystem::path cwd = std::filesystem::current_path();
    // The working directory moves into the test directory until the end of the test, so a relative
    // Untitled0.pas refers to that existing file.
    std::filesystem::current_path(dir.Path());
    Start();
    TfrmEdit* ed = main->ActiveEditor();
    ed->SetText("unit u;\r\n");
    ed->SetModified(true);
    saveAnswers = {""};  // cancelled
    EXPECT_FALSE(ed->Save());
    EXPECT_TRUE(ed->Modified());
    EXPECT_EQ(ReadFileBytes(dir.Path() + "Untitled0.pas"), "someone else's file");

    saveAnswers = {dir.Path() + "out/u.pas"};
    std::filesystem::create_directories(dir.Path() + "out");
    EXPECT_TRUE(ed->Save());
    EXPECT_FALSE(ed->Modified());
    EXPECT_EQ(ed->Caption(), "u.pas");
    EXPECT_EQ(main->Tabs->tabText(0).toStdString(), "u.pas");
    EXPECT_EQ(ReadFileBytes(dir.Path() + "out/u.pas"), "unit u;\r\n");
    EXPECT_EQ(Setting("editor", "DirLoad"), dir.Path() + "out/");
    // A single entry in out shows that no temporary file is left beside the saved one.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Path() + "out"), {}), 1);

    ed->SetText("unit v;\r\n");
    EXPECT_TRUE(ed->Save());  // has its file now: no dialog
    EXPECT_EQ(ReadFileBytes(dir.Path() + "out/u.pas"), "unit v;\r\n");
    std::filesystem::current_path(cwd);
}

TEST_F(TEditPage, FailedSaveKeepsTheTextModifiedAndSaysWhy) {
    // The blocking directory's name carries this process's id, so it occupies exactly the
    // temporary name this save would use.
    std::string f = dir.Write("ro/a.pas", "old");
    Start({QString::fromStdString(f)});
    TfrmEdit* ed = main->ActiveEditor();
    ed->SetText("new");
    ed->SetModified(true);
    // A directory in the place of the sibling file that the save writes first.
    std::filesystem::create_directories(f + ".tmp" + std::to_string(::getpid()) + "/x");
    // The failed save must keep the modified flag, report one error naming the file, and leave the
    // old contents on disk.
    EXPECT_FALSE(ed->Save());
    EXPECT_TRUE(ed->Modified());
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find(f), std::string::npos) << errors[0];
    EXPECT_EQ(ReadFileBytes(f), "old");
}

// When the chosen directory does not exist, Save As fails with one error and the editor keeps its
// untitled name.
TEST_F(TEditPage, SaveAsOntoAMissingDirectoryFailsAndKeepsTheName) {
    Start();
    TfrmEdit* ed = main->ActiveEditor();
    ed->SetText("x");
    saveAnswers = {dir.Path() + "no/such/dir/x.pas"};
    EXPECT_FALSE(ed->SaveAs());
    EXPECT_EQ(ed->FileName(), "Untitled0.pas");
    EXPECT_EQ(errors.size(), 1u);
}

TEST_F(TEditPage, SavePrompt) {
    struct {
        bool modified;
        std::deque<TSaveAnswer> answers;
        std::string saveAs;
        bool closes;
        size_t prompts;
    } cases[] = {
        {false, {}, "", true, 0},
        {true, {TSaveAnswer::No}, "", true, 1},
        {true, {TSaveAnswer::Cancel}, "", false, 1},
        {true, {TSaveAnswer::Yes}, "", false, 1},  // Save As cancelled: the window stays
        {true, {TSaveAnswer::Yes}, "saved.pas", true, 1},
    };
    Start();
    for (const auto& c : cases) {
        TfrmEdit* ed = main->NewUnit();
        ed->SetText("text");
        ed->SetModified(c.modified);
        prompts.clear();
        promptAnswers = c.answers;
        // An empty reply answers the Save As dialog with a cancel.
        saveAnswers = {c.saveAs.empty() ? "" : dir.Path() + c.saveAs};
        size_t before = main->Editors().size();
        EXPECT_EQ(main->CloseEditor(ed), c.closes);
        EXPECT_EQ(main->Editors().size(), c.closes ? before - 1 : before);
        EXPECT_EQ(prompts.size(), c.prompts);
        if (c.prompts) {
            // 24 characters is the length of "Save changes to Untitled", so the rest of the new
            // unit's name does not matter.
            EXPECT_EQ(prompts[0].substr(0, 24), "Save changes to Untitled");
        }
    }
    EXPECT_TRUE(std::filesystem::exists(dir.Path() + "saved.pas"));
}

TEST_F(TEditPage, TextBytesRoundTripInEitherEncoding) {
    struct {
        std::string bytes;
    } cases[] = {{"caf\xC3\xA9 \xE2\x82\xAC\r\n"}, {"caf\xE9 \x80\xFF\r\nx"}, {std::string("a\0b\n", 4)}, {""}};
    Start();
    for (const auto& c : cases) {
        std::string f = dir.Write("enc.pas", c.bytes);
        TfrmEdit* ed = main->Open(f, false);
        ASSERT_NE(ed, nullptr);
        EXPECT_EQ(ed->Text(), c.bytes);
        ed->SetModified(true);
        EXPECT_TRUE(ed->Save());
        EXPECT_EQ(ReadFileBytes(f), c.bytes);
        main->CloseEditor(ed);
    }
}

TEST_F(TEditPage, ErrorLineCaretAndTopLine) {
    Start();
    TfrmEdit* ed = main->ActiveEditor();
    ed->resize(400, 100);
    std::string text;
    for (int i = 1; i <= 60; ++i) text += "line " + std::to_string(i) + "\r\n";
    ed->SetText(text);
    struct {
        int line;
        int top;
    } cases[] = {{30, 25}, {3, 1}, {6, 1}, {7, 2}};
    for (const auto& c : cases) {
        ed->ShowErrorLine(c.line);
        EXPECT_EQ(ed->Memo->ErrorLine(), c.line);
        EXPECT_EQ(ed->CaretLine(), c.line);
        EXPECT_EQ(ed->CaretColumn(), 1);
        EXPECT_EQ(ed->Memo->TopLine(), c.top) << c.line;
    }
    ed->ClearErrorLine();
    EXPECT_EQ(ed->Memo->ErrorLine(), 0);
}

TEST_F(TEditPage, EditorKeysReachTheWindow) {
    Start();
    main->show();
    main->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(main.get()));
    TfrmEdit* ed = main->ActiveEditor();
    ed->SetText("abc\r\ndef\r\n");
    ed->Memo->SetCaret(1, 1);
    ed->Memo->setFocus();
    // Ctrl+L belongs to Go to Line, not to the control's line cut.
    QTest::keyClick(ed->Memo, Qt::Key_L, Qt::ControlModifier);
    EXPECT_EQ(ed->Text(), "abc\r\ndef\r\n");
    // Ctrl+Del deletes the selection only.
    ed->Memo->setSelection(0, 0, 0, 1);
    QTest::keyClick(ed->Memo, Qt::Key_Delete, Qt::ControlModifier);
    EXPECT_EQ(ed->Text(), "bc\r\ndef\r\n");
}

TEST_F(TEditPage, LineNumberMarginShowsFiveDigitNumbersWhole) {
    Start();
    TfrmEdit* ed = main->ActiveEditor();
    std::string text;
    // 50000 line breaks give 50001 lines, so the margin must fit five-digit numbers in the
    // line-number style.
    for (int i = 0; i < 50000; ++i) text += "x\n";
    ed->SetText(text);
    auto width = [&](const char* digits) {
        return ed->Memo->SendScintilla(QsciScintilla::SCI_TEXTWIDTH,
                                       static_cast<unsigned long>(QsciScintilla::STYLE_LINENUMBER), digits);
    };
    EXPECT_GT(ed->Memo->marginWidth(0), width("49971"));
    ed->SetText("x");
    EXPECT_EQ(ed->Memo->marginWidth(0), 30) << "short pages keep the designed width";
}
}  // namespace
}  // namespace vexmar
