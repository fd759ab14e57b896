/*
 * Checks that DataFiles keeps names inside the data folder and that a failed write leaves the old
 * contents alone. The steps build on each other: a file is written, survives a blocked
 * replacement, and is then deleted.
 */
#include "engine/platform/data_files.h"

#include <gtest/gtest.h>

#include "engine/core/paths.h"
#include "tests/support/world_fixture.h"

namespace engine {
namespace {

TEST(DataFiles, ReadWriteDeleteInsideTheDataFolderOnly) {
    stash::testing::TempDir data;
    Paths::SetDataDir(data.path());
    // The empty name and the dot mean the folder itself and are refused too. The last name enters
    // a folder before climbing out, so looking at its start is not enough.
    for (const char* name : {"", ".", "..", "../x", "Files/../../x", "/etc/passwd", "a/../../b"}) {
        EXPECT_THROW(DataFiles::Resolve(name), std::invalid_argument) << name;
        EXPECT_THROW(DataFiles::WriteAtomically(name, "x"), std::invalid_argument) << name;
    }
    EXPECT_EQ(DataFiles::Resolve("Files/./a/../b.xml"), data.path() / "Files" / "b.xml");

    EXPECT_FALSE(DataFiles::Exists("Files/a.xml"));
    EXPECT_EQ(DataFiles::Read("Files/a.xml"), std::nullopt);
    EXPECT_THROW(DataFiles::WriteAtomically("Files/a.xml", "x"), std::system_error) << "no folder yet";
    DataFiles::CreateFolder("Files");
    // The length 7 is 3 + 1 + 3; without it the string would end at the zero byte and hold only
    // one.
    DataFiles::WriteAtomically("Files/a.xml", std::string("one\0two", 7));
    EXPECT_EQ(DataFiles::Read("Files/a.xml"), std::string("one\0two", 7));
    EXPECT_TRUE(DataFiles::Exists("Files/a.xml"));

    // A failed replace leaves the old file whole.
    std::filesystem::create_directories(data.path() / "Files" / "a.xml.tmp" / "in-the-way");
    // A folder with something in it occupies the temporary name, so the new text can't be written
    // and the write fails before a.xml is touched.
    EXPECT_THROW(DataFiles::WriteAtomically("Files/a.xml", "new"), std::system_error);
    EXPECT_EQ(DataFiles::Read("Files/a.xml"), std::string("one\0two", 7));

    EXPECT_TRUE(DataFiles::Delete("Files/a.xml"));
    // Deleting a file that is already gone returns false and does not throw.
    EXPECT_FALSE(DataFiles::Delete("Files/a.xml"));
    // The data folder setting is global, and this one is about to be deleted.
    Paths::SetDataDir({});
}

}  // namespace
}  // namespace engine
