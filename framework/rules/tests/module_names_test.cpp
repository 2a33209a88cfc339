// The two names the framework derives from the program file's path.
#include "framework/rules/module_names.h"

#include <string>

#include <gtest/gtest.h>

#include "testing/case_names.h"

namespace lockvane {
namespace {

struct NameCase {
    const char* name;
    const char* path;
    const char* appName;
    const char* helpPath;
};

const NameCase kNames[] = {
    {"ProgramFile", "C:\\Program Files\\Lockvane\\Lockvane.exe", "Lockvane",
     "C:\\Program Files\\Lockvane\\Lockvane.HLP"},
    {"DotInTheFolder", "C:\\tools.v2\\lockvane", "lockvane", "C:\\tools.v2\\lockvane.HLP"},
    {"TwoDotsInTheName", "C:\\a\\lock.vane.exe", "lock.vane", "C:\\a\\lock.vane.HLP"},
    {"NoFolder", "lockvane.exe", "lockvane", "lockvane.HLP"},
    {"ForwardSlash", "C:/apps/lockvane.exe", "lockvane", "C:/apps/lockvane.HLP"},
    {"DriveOnly", "C:lockvane.exe", "lockvane", "C:lockvane.HLP"},
    {"UncPath", "\\\\server\\share\\lv.exe", "lv", "\\\\server\\share\\lv.HLP"},
    // "\u30ED\u30C3\u30AF" in a folder of the same: no byte of either is a separator or a dot.
    {"Utf8Names", "C:\\\xE3\x83\xAD\\\xE3\x83\xAD\xE3\x83\x83\xE3\x82\xAF.exe",
     "\xE3\x83\xAD\xE3\x83\x83\xE3\x82\xAF",
     "C:\\\xE3\x83\xAD\\\xE3\x83\xAD\xE3\x83\x83\xE3\x82\xAF.HLP"},
};

class ModuleNamesTest : public ::testing::TestWithParam<NameCase> {};

TEST_P(ModuleNamesTest, DerivesTheApplicationNameAndTheHelpFile) {
    EXPECT_EQ(AppNameFromModulePath(GetParam().path), GetParam().appName);
    EXPECT_EQ(HelpPathFromModulePath(GetParam().path), GetParam().helpPath);
}

INSTANTIATE_TEST_SUITE_P(Paths, ModuleNamesTest, ::testing::ValuesIn(kNames), CaseName<NameCase>);

}  // namespace
}  // namespace lockvane
