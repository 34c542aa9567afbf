// The version that Windows shows in morvaine.exe's properties is the project's.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>
#include <vector>

#include "platform/locale.h"
#include "version.h"

namespace morvaine {
namespace {

// Reads the version resource from the program file without running it, and checks its numeric
// block and its text table separately, since the two are stored apart and can disagree.
TEST(VersionResource, ShippedProgramShowsTheProjectsVersionNameAndDescription) {
    const FilePath program = inFolder(programFolder(), "morvaine.exe");
    DWORD ignored = 0;
    const DWORD size = GetFileVersionInfoSizeW(program.c_str(), &ignored);
    ASSERT_GT(size, 0u);
    std::vector<unsigned char> block(size);
    ASSERT_TRUE(GetFileVersionInfoW(program.c_str(), 0, size, block.data()));

    // VerQueryValueW hands back pointers into block, so block must outlive fixed and each value
    // read below.
    VS_FIXEDFILEINFO* fixed = nullptr;
    UINT length = 0;
    ASSERT_TRUE(VerQueryValueW(block.data(), L"\\", reinterpret_cast<void**>(&fixed), &length));
    // MAKELONG takes the low word first: version 1.2.3 gives 0x00010002 here and 0x00030000 below,
    // the fourth part being 0.
    const DWORD expectedHigh = MAKELONG(MORVAINE_VERSION_MINOR, MORVAINE_VERSION_MAJOR);
    const DWORD expectedLow = MAKELONG(0, MORVAINE_VERSION_PATCH);
    EXPECT_EQ(fixed->dwFileVersionMS, expectedHigh);
    EXPECT_EQ(fixed->dwFileVersionLS, expectedLow);
    EXPECT_EQ(fixed->dwProductVersionMS, expectedHigh);
    EXPECT_EQ(fixed->dwProductVersionLS, expectedLow);

    auto text = [&](const wchar_t* key) {
        // 0409 is US English and 04B0 is code page 1200 (Unicode); a string table under another
        // pair is not found.
        const std::wstring path = std::wstring(L"\\StringFileInfo\\040904B0\\") + key;
        wchar_t* value = nullptr;
        UINT chars = 0;
        // A missing key gives an empty string, so the comparison fails instead of reading through
        // null.
        if (!VerQueryValueW(block.data(), path.c_str(), reinterpret_cast<void**>(&value), &chars) || !value) return std::string();
        std::string narrow;
        // The cast keeps one byte per character, enough for the ASCII texts expected here.
        for (const wchar_t* c = value; *c; ++c) narrow.push_back(static_cast<char>(*c));
        return narrow;
    };
    EXPECT_EQ(text(L"ProductName"), "Morvaine");
    EXPECT_EQ(text(L"FileDescription"), "Morvaine car editor for Live for Speed S2");
    EXPECT_EQ(text(L"FileVersion"), MORVAINE_VERSION_TEXT);
    EXPECT_EQ(text(L"ProductVersion"), MORVAINE_VERSION_TEXT);
    EXPECT_EQ(text(L"OriginalFilename"), "morvaine.exe");
}

}  // namespace
}  // namespace morvaine
