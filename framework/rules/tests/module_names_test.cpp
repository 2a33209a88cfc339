// The two names the framework derives from the program file's path.
#include "framework/rules/module_names.h"

#include <string>

#include <gtest/gtest.h>

namespace lockvane {
namespace {

struct NameCase {
    const char* name;
    const char* path;
    const char* appName;
    const char* helpPath;
};

const NameCase kNames[] = {
    {"ProgramFile", "C:\\Program Files\\Lockvane\\Lockvane.exe", "Lockvane", "C:\\Program Files\\Lockvane\\Lockvane.HLP"},
    {"DotInTheFolder", "C:\\tools.v2\\lockvane", "lockvane", "C:\\tools.v2\\lockvane.HLP"},
    {"TwoDotsInTheName", "C:\\a\\lock.vane.exe", "lock.vane", "C:\\a\\lock.vane.HLP"},
    {"NoFolder", "lockvane.exe", "lockvane", "lockvane.HLP"},
    {"ForwardSlash", "C:/apps/lockvane.exe", "lockvane", "C:/apps/lockvane.HLP"},
    {"DriveOnly", "C:lockvane.exe", "lockvane", "C:lockvane.HLP"},
    {"UncPath", "\\\\server\\share\\lv.exe", "lv", "\\\\server\\share\\lv.HLP"},
};

class ModuleNamesTest : public ::testing::TestWithParam<NameCase> {};

TEST_P(ModuleNamesTest, DerivesTheApplicationNameAndTheHelpFile) {
    EXPECT_EQ(AppNameFromModulePath(GetParam().path), GetParam().appName);
    EXPECT_EQ(HelpPathFromModulePath(GetParam().path), GetParam().helpPath);
}

INSTANTIATE_TEST_SUITE_P(Paths, ModuleNamesTest, ::testing::ValuesIn(kNames),
                         [](const ::testing::TestParamInfo<NameCase>& c) { return std::string(c.param.name); });

// Shift-JIS: 0x95 0x5C is one character whose trail byte is a backslash.
bool ShiftJisLeadByte(unsigned char byte) { return (byte >= 0x81 && byte <= 0x9F) || (byte >= 0xE0 && byte <= 0xFC); }

TEST(ModuleNamesDoubleByteTest, ATrailByteEqualToABackslashDoesNotEndTheFolder) {
    const std::string path = "C:\\apps\\\x95\x5C.exe";
    EXPECT_EQ(AppNameFromModulePath(path, ShiftJisLeadByte), "\x95\x5C");
    EXPECT_EQ(HelpPathFromModulePath(path, ShiftJisLeadByte), "C:\\apps\\\x95\x5C.HLP");
}

TEST(ModuleNamesDoubleByteTest, ATrailByteEqualToADotIsNoExtension) {
    const std::string path = "C:\\\x81\x2E";
    EXPECT_EQ(HelpPathFromModulePath(path, ShiftJisLeadByte), path + ".HLP");
}

}  // namespace
}  // namespace lockvane
