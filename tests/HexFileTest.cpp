// SPDX-License-Identifier: GPL-3.0-or-later
// HEX files as plain functions, with no document around them: the bytes a
// write leaves and what a read gives back or why it could not.

#include <cerrno>
#include <string>

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "base/FileSyscalls.h"
#include "image/HexFile.h"
#include "tests/TestSupport.h"

TEST(HexFile, WriteThenReadGivesTheSelectedWordsBack)
{
    QTemporaryDir dir;
    const std::string path = dir.filePath("image.hex").toStdString();
    CDeviceImage image;
    image.m_wProgram[0] = 0x2805;
    image.m_wConfig = 0x3FF1;
    SHexSelection only;
    for (auto& range : only.section)
        range.on = false;
    only.section[int(memmap::ESection::program)] = {true, 0, 0};
    only.section[int(memmap::ESection::config)].on = true;

    ASSERT_FALSE(WriteHexFile(path, image, EHexSaveFormat::inhx8m, only));
    EXPECT_EQ(ReadWholeFile(path), ":020000000528D1\r\n:02400E00F13F80\r\n:00000001FF\r\n");

    const auto read = ReadHexFile(path, nullptr);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->rejectedLines, 0u);
    EXPECT_EQ(read->image.m_wProgram[0], 0x2805);
    EXPECT_EQ(read->image.m_wProgram[1], 0x3FFF) << "a word the file leaves out stays blank";
    EXPECT_EQ(read->image.m_wConfig, 0x3FF1);
    EXPECT_TRUE(read->image.m_bProgramLoaded && read->image.m_bConfigLoaded);
    EXPECT_FALSE(read->image.m_bDataLoaded || read->image.m_bIdLoaded);
}

TEST(HexFile, AReadThatFailsGivesNoImageButItsCause)
{
    QTemporaryDir dir;
    const std::string path = dir.filePath("image.hex").toStdString();
    WriteWholeFile(path, ":020000000528D1\r\n:00000001FF\r\n");

    fw::FileFailure failure;
    EXPECT_FALSE(ReadHexFile(dir.path().toStdString(), &failure));
    EXPECT_EQ(failure.kind, fw::FileFailure::EKind::notRegular);
    EXPECT_EQ(failure.osError, EISDIR);

    FileSyscalls calls = FileSys();
    calls.Read = [](int, void*, size_t) -> ssize_t {
        errno = EIO;
        return -1;
    };
    const CFileSyscallsGuard guard(calls);
    failure = {};
    EXPECT_FALSE(ReadHexFile(path, &failure));
    EXPECT_EQ(failure.kind, fw::FileFailure::EKind::system);
    EXPECT_EQ(failure.osError, EIO);
}
