// Part turns of any size, and turns that are no number, in each file that
// carries parts: an IPC-2581 component, an ODB++ CMP record and a part of
// a project file, read through the built boardcore.so and its plug-ins as
// the program reads them. Each file reads or is refused, and every part
// the document keeps has its angle in range. A turn reduced 360 degrees at
// a time would take a minute at 1e13 and never end at 1e20.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <limits>
#include <string>
#include <vector>

#include "built_boardcore.h"
#include "document/work/pcb_work.h"
#include "fs/fs.h"
#include "made_job.h"
#include "odb_archive_support.h"
#include "test_support.h"

namespace {

using namespace dova;
using boardcore::pcb_work;
namespace fs = std::filesystem;

constexpr int32_t odb_read_type = 5;
constexpr int32_t ipc_read_type = 7;

struct angle_row {
    const char* name;
    const char* text;  // as the file writes it
    double value;      // the same as a number, for the project's bytes
};

const std::vector<angle_row>& rows() {
    static const std::vector<angle_row> r{{"1e13", "1e13", 1e13},
                                          {"1e20", "1e20", 1e20},
                                          {"-1e20", "-1e20", -1e20},
                                          {"NaN", "NaN", std::numeric_limits<double>::quiet_NaN()}};
    return r;
}

const pcb_work& work_of(const test::built_document& doc) { return *static_cast<const pcb_work*>(doc.handle()); }

// Whatever a read kept, each part's angle and value lie within a turn.
void expect_parts_in_range(const pcb_work& work) {
    for (const auto& part : work.parts) {
        SCOPED_TRACE(part.name);
        EXPECT_GT(part.angle, -360.0);
        EXPECT_LT(part.angle, 360.0);
        EXPECT_GT(part.value, -360.0);
        EXPECT_LT(part.value, 360.0);
    }
}

int32_t read_into(const test::built_document& doc, const fs::path& file, int32_t type) {
    const std::string path = platform::gbk_from_path(file);
    int32_t option = 0;
    return test::built_library().entry<boardcore_export::_readGerbData>()(doc.handle(), path.c_str(), nullptr, type,
                                                                          &option);
}

// One top part U1 on a one-pin package, turned by the rotation text.
fs::path write_ipc(const fs::path& folder, const std::string& rotation) {
    const fs::path path = folder / ("part " + rotation + ".xml");
    const std::string xml =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<IPC-2581 revision=\"C\"><Content>"
        "<DictionaryStandard units=\"INCH\"><EntryStandard id=\"C\"><Circle diameter=\"0.05\"/></EntryStandard>"
        "</DictionaryStandard></Content><Ecad name=\"d\"><CadHeader units=\"INCH\"/><CadData>"
        "<Layer name=\"TOP\"/><Step name=\"s\"><Package name=\"PK\"><Pin number=\"1\">"
        "<StandardPrimitiveRef id=\"C\"/></Pin></Package>"
        "<Component refDes=\"U1\" packageRef=\"PK\" layerRef=\"TOP\"><Xform rotation=\"" +
        rotation + "\"/><Location x=\"0.5\" y=\"0.5\"/></Component></Step></CadData></Ecad></IPC-2581>";
    EXPECT_TRUE(platform::save_file_atomically(path, xml));
    return path;
}

// The made job with a package and one top component turned by the text,
// packed as a .tgz.
fs::path write_odb(const fs::path& folder, const std::string& name, const std::string& rotation) {
    const fs::path tree = folder / ("tree " + name);
    const fs::path job = odb::test::write_made_job(tree, "job", {"PCB"});
    const fs::path step = job / "steps" / "pcb";
    fs::create_directories(step / "eda");
    fs::create_directories(step / "layers" / "comp_+_top");
    EXPECT_TRUE(platform::save_file_atomically(step / "eda" / "data",
                                               "HDR x\nUNITS=INCH\nPKG P 0.1 -0.05 -0.05 0.05 0.05\n"
                                               "RC -0.05 -0.05 0.1 0.1\nPIN 1 S 0 0 0 E S\nRC -0.01 -0.01 0.02 0.02\n"));
    EXPECT_TRUE(platform::save_file_atomically(step / "layers" / "comp_+_top" / "components",
                                               "UNITS=INCH\nCMP 0 0.5 0.5 " + rotation + " N U1 P\n"));
    const fs::path archive = folder / ("job " + name + ".tgz");
    odb::test::run_in(tree, "tar", {"czf", archive.string(), "job"});
    return archive;
}

// The eight bytes of a double as the project file stores it.
std::string bytes_of(double v) {
    std::string out(sizeof v, '\0');
    std::memcpy(out.data(), &v, sizeof v);
    return out;
}

class PartAngles : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(test::built_library().ok()); }
    platform::temp_folder folder = test::make_test_folder();
};

TEST_F(PartAngles, IpcComponentReadsWithItsAngleInRange) {
    for (const angle_row& row : rows()) {
        SCOPED_TRACE(row.name);
        const test::built_document doc(64, 64);
        ASSERT_EQ(read_into(doc, write_ipc(folder.path(), row.text), ipc_read_type), 1);
        // A turn of any finite size is placed; one that is no number cannot
        // be, so the reader reports the component and passes it over.
        ASSERT_EQ(work_of(doc).parts.size(), std::isfinite(row.value) ? 1u : 0u);
        expect_parts_in_range(work_of(doc));
    }
}

TEST_F(PartAngles, OdbComponentReadsWithItsAngleInRange) {
    for (const angle_row& row : rows()) {
        SCOPED_TRACE(row.name);
        const test::built_document doc(64, 64);
        ASSERT_EQ(read_into(doc, write_odb(folder.path(), row.name, row.text), odb_read_type), 1);
        ASSERT_EQ(work_of(doc).parts.size(), 1u);
        expect_parts_in_range(work_of(doc));
    }
}

// A project's part with the turn written into its bytes: a finite one is
// read and comes into range at the next read into the document; one that
// is no number marks the file damaged, and the document stays empty.
TEST_F(PartAngles, ProjectPartReadsOrTheFileIsRefused) {
    const test::built_boardcore& lib = test::built_library();
    constexpr double marker = 123.25;  // an angle no other field of the file holds
    const fs::path saved = folder.path() / "marked.dova";
    {
        const test::built_document doc(64, 64);
        ASSERT_EQ(read_into(doc, write_ipc(folder.path(), "123.25"), ipc_read_type), 1);
        ASSERT_EQ(work_of(doc).parts.size(), 1u);
        ASSERT_EQ(lib.entry<boardcore_export::_saveLLHfile>()(doc.handle(), saved.c_str(), 0, nullptr), 0);
    }
    const std::string image = platform::read_file(saved).value_or("");
    const std::string mark = bytes_of(marker);
    ASSERT_NE(image.find(mark), std::string::npos);
    const fs::path later = write_ipc(folder.path(), "0");

    for (const angle_row& row : rows()) {
        SCOPED_TRACE(row.name);
        std::string patched = image;
        for (size_t at = patched.find(mark); at != std::string::npos; at = patched.find(mark, at + mark.size()))
            patched.replace(at, mark.size(), bytes_of(row.value));
        const fs::path path = folder.path() / (std::string("part ") + row.name + ".dova");
        ASSERT_TRUE(platform::save_file_atomically(path, patched));

        const test::built_document doc(64, 64);
        const int32_t failed = lib.entry<boardcore_export::_readLLHfile>()(doc.handle(), path.c_str(), 0, 0, nullptr);
        if (std::isnan(row.value)) {
            EXPECT_EQ(failed, 1);
            EXPECT_TRUE(work_of(doc).parts.empty());
            continue;
        }
        ASSERT_EQ(failed, 0);
        ASSERT_EQ(work_of(doc).parts.size(), 1u);
        EXPECT_EQ(work_of(doc).parts[0].angle, row.value);
        ASSERT_EQ(read_into(doc, later, ipc_read_type), 1);
        EXPECT_EQ(work_of(doc).parts.size(), 2u);
        expect_parts_in_range(work_of(doc));
    }
}

}  // namespace
