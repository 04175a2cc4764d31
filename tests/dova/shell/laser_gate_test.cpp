// The laser outputs' settings gate with the real settings dialog over the
// recording boardcore: what the dialog saves reaches the stencil job record
// in inches, in the unit the lengths were typed in whatever unit is shown
// at output time; "do not ask" skips the dialog; Cancel calls nothing.
#include <gtest/gtest.h>

#include <QComboBox>

#include <cstdio>
#include <string>
#include <vector>

#include "dialogs/checks/laser_settings.h"
#include "export_fixture.h"
#include "shell/launch/laser_settings_maker.h"
#include "shell/output/export_commands.h"

namespace {

namespace fs = std::filesystem;
using dlg = c_dialog_lmd_config_exp;
using dova::test::click;
using dova::test::script;

std::string call(const std::string& path, double dia, double stick, double gap, double large, int mark, int calc) {
    char text[512];
    std::snprintf(text, sizeof text, "_select_test(63,%s,1,%.9g,%.9g,%.9g,%.9g,%d,%d,0,0,DOVA V1.0)", path.c_str(), dia,
                  stick, gap, large, mark, calc);
    return text;
}

class LaserGateTest : public dova::test::ExportFixture {
protected:
    LaserGateTest() {
        make_board({"PADS", "ReadyPads", "top"});
        out = folder.path() / "exports";
        fs::create_directory(out);
        AddLaserSettingsDialog(ini, settings, folder.path(), links.lookup);
    }
    ~LaserGateTest() override { RemoveLaserSettingsDialog(); }

    std::string at(const std::string& name) const { return (out / name).string(); }
    void choose(const std::string& name) { dialogs.answers.push_back(QString::fromStdString(at(name))); }

    fs::path out;
};

TEST_F(LaserGateTest, SavedMillimetresReachTheRecordInInchesInEitherDisplayUnit) {
    runner.expect([](QDialog& d) {
        auto& laser = static_cast<dlg&>(d);
        laser.set_text(dlg::id_spot, QStringLiteral("0.03"));
        laser.set_text(dlg::id_entry, QStringLiteral("0.08"));
        laser.set_text(dlg::id_spacing, QStringLiteral("0.03"));
        laser.set_text(dlg::id_large_pad, QStringLiteral("0"));
        qobject_cast<QComboBox*>(laser.item(dlg::id_mark))->setCurrentIndex(1);
        laser.set_checked(dlg::id_calc_path, true);
        click(laser, dlg::id_save);
    });
    script().results = {0};
    choose("a");
    ExportLaserJob(laser_job::lmd, links);
    EXPECT_TRUE(runner.done());
    const auto in_mm = [this](const char* file) {
        return std::vector<std::string>{call(at(file), 0.03 / 25.4, 0.08 / 25.4, 0.03 / 25.4, 0, 1, 1)};
    };
    EXPECT_EQ(script().calls, in_mm("a.LMD"));

    // The display now in inches: the dialog shows inches, Save keeps the
    // millimetres typed, and the record is the same.
    settings.DisplayUnitFactor = 1.0;
    runner.expect([](QDialog& d) {
        auto& laser = static_cast<dlg&>(d);
        EXPECT_EQ(laser.text(dlg::id_spot), QStringLiteral("0.0011811"));
        click(laser, dlg::id_save);
    });
    script().calls.clear();
    script().results = {0};
    choose("b");
    ExportLaserJob(laser_job::lmd, links);
    EXPECT_EQ(script().calls, in_mm("b.LMD"));

    // "Do not ask at the next output": no dialog, the same record.
    ini.WriteInt("dialog_lmd_config_exp", "m_unshownext", 1);
    script().calls.clear();
    script().results = {0};
    choose("c");
    ExportLaserJob(laser_job::lmd, links);
    EXPECT_EQ(script().calls, in_mm("c.LMD"));
}

TEST_F(LaserGateTest, CancelCallsNothing) {
    runner.expect([](QDialog& d) { click(static_cast<dlg&>(d), 2); });
    choose("b");
    ExportLaserJob(laser_job::stc, links);
    EXPECT_TRUE(runner.done());
    EXPECT_TRUE(script().calls.empty());
    EXPECT_FALSE(fs::exists(out / "b.STC"));
}

}  // namespace
