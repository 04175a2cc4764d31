/*
 * Checks how a dialog's texts are looked up and replaced, using one sample dialog. The first test
 * passes a callback that records each question and hands back the default, which pins down the
 * keys and their order. The second loads a language table from an ini file written on the spot and
 * checks which control each entry reaches, and that entries missing from the file are added to it.
 */
#include <QFile>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "services/dialog_texts.h"
#include "services/utf16_file.h"
#include "test_dialogs.h"
#include "test_support.h"
#include "ui/dlg_base.h"

namespace {

struct lookup_record {
    std::u16string key;
    std::u16string def;
};

// In table order; the edit between the statics is counted nowhere.
TEST(TranslateDialogTexts, AsksCaptionThenButtonsAndStaticsByTablePlace) {
    ui::dlg_base dlg(dova::test::sample_dialog);
    std::vector<lookup_record> asked;
    TranslateDialogTexts(dlg, u"CSample",
                         [&](std::u16string_view section, std::u16string_view key, std::u16string_view def) {
                             EXPECT_EQ(section, u"CSample");
                             asked.push_back({std::u16string(key), std::u16string(def)});
                             return std::u16string(def);
                         });
    // Buttons and statics have separate counters that run through the whole table: Hidden comes
    // after both statics and is still Button_4.
    const std::vector<lookup_record> expected = {
        {u"Caption", u"Sample"}, {u"Button_1", u"OK"}, {u"Button_2", u"Cancel"}, {u"Button_3", u"Mirror"},
        {u"Static_1", u"From"},  {u"Static_2", u"mm"}, {u"Button_4", u"Hidden"},
    };
    // Must stop the test on a mismatch, because the loop indexes both vectors by the expected
    // size.
    ASSERT_EQ(asked.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(asked[i].key, expected[i].key) << i;
        EXPECT_EQ(asked[i].def, expected[i].def) << i;
    }
}

TEST(TranslateDialogTexts, ALanguageFileChangesTheControlOfItsPlace) {
    const auto folder = dova::test::make_test_folder();
    const auto file = folder.path() / "english.ini";
    const std::string bytes =
        dova::services::encode_utf16le_with_bom(u"[CSample]\r\nCaption=Muster\r\nButton_2=Abbrechen\r\nStatic_2=Zoll\r\n");
    QFile out(QString::fromStdString(file.string()));
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(bytes.data(), static_cast<qint64>(bytes.size()));
    // Closing flushes the bytes to disk before the table reads the file by its path.
    out.close();

    language_table table;
    table.Load(file);
    ui::dlg_base dlg(dova::test::sample_dialog);
    TranslateDialogTexts(dlg, u"CSample", table);
    EXPECT_EQ(dlg.windowTitle(), "Muster");
    EXPECT_EQ(dlg.text(1), "OK");
    EXPECT_EQ(dlg.text(2), "Abbrechen");
    EXPECT_EQ(dlg.text(1001), "Mirror");
    EXPECT_EQ(dlg.text(1003), "Hidden");
    EXPECT_EQ(ui::widget_text(dlg.row_widget(3)), "From");
    // Rows count from 0 and include the edit: From is 3, the edit 4 and mm 5, although mm's key is
    // Static_2.
    EXPECT_EQ(ui::widget_text(dlg.row_widget(5)), "Zoll");
    // The texts the file lacked were added with the template's wording.
    language_table again;
    // A fresh table has to get Mirror from the file; the fallback "?" would show that it was not
    // saved.
    again.Load(file);
    EXPECT_EQ(again.GetString(u"CSample", u"Button_3", u"?"), u"Mirror");
}

}  // namespace
